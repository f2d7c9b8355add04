// Which pages may send which commands: the grant of config/permissions.json
// resolved into a table of rows, checked for every command before it runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/remote_pattern.h"
#include "shell/shell.h"

namespace quillora {

// One resolved row: a command allowed (or denied) to pages of one calling
// context in windows whose label matches one of the patterns.
struct PermissionRow {
  std::string command;
  bool allow = true;
  // The calling context: the local asset origin when unset, else this pattern.
  std::optional<RemotePattern> remote;
  std::string remote_text;           // the pattern as written, for display
  std::vector<std::string> windows;  // "main" exactly; "conv-*": the prefix "conv-"
};

class Permissions {
 public:
  // Resolves a grant in the form of config/permissions.json. The token
  // __QUILLORA_SERVICE_ORIGIN__ in remote patterns stands for `service_origin`;
  // `asset_origin` is the local asset origin ("quillora://app").
  static shell::Expected<Permissions> resolve(std::string_view grant_json,
                                              std::string_view service_origin,
                                              std::string_view asset_origin);

  // The grant embedded in this build.
  static shell::Expected<Permissions> built_in(std::string_view service_origin,
                                               std::string_view asset_origin);

  // Allow (true) or refuse a command sent by the page at `page_url` in the
  // window labelled `window_label`. Anything not granted is refused.
  bool check(std::string_view command, std::string_view page_url,
             std::string_view window_label) const;

  const std::vector<PermissionRow>& rows() const { return rows_; }

 private:
  Permissions(url::Url asset_origin, std::vector<PermissionRow> rows)
      : asset_origin_(std::move(asset_origin)), rows_(std::move(rows)) {}

  url::Url asset_origin_;
  std::vector<PermissionRow> rows_;
};

}  // namespace quillora
