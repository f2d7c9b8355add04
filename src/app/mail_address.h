// What of a mail address a page may hand to the mail program: recipients,
// a subject and a body, never an instruction to attach a file or any
// header the user would not see.
#pragma once

#include <string>

#include "url/url.h"

namespace quillora {

// `mail` (a mailto: address) with only its recipients and its "subject",
// "body", "cc" and "bcc" fields, in their order, their names in lower case
// and their values percent-encoded anew so that each field ends where it
// did ("&" and "=" inside a value stay text); every other field ("attach",
// "attachment", "to", unknown headers) and the fragment are dropped.
std::string mail_address_for_system(const url::Url& mail);

// The address given to the system for `address`: a mailto: address as
// mail_address_for_system makes it, any other as it is.
std::string address_for_system(const url::Url& address);

}  // namespace quillora
