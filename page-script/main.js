// Quillora page script: run by the shell at the start of every document of a
// window's top-level frame, right after the line that sets `__qlrWin`.
//
// On every page it offers the toast and the connectivity notices. On pages of
// the service it also adds the new-message banner, the conversation pop-out
// affordances and the inbox poll that the shell calls. The order below is the
// order in which listeners are added, which decides who sees a click first.
import { silenceNotifications, installBanner } from './banner.js';
import { claimPage, onServicePage } from './core.js';
import { installNotices } from './notices.js';
import { installModifiedClicks } from './popout/clicks.js';
import { installMenu } from './popout/menu.js';
import { installRowButtonClicks } from './popout/row-buttons.js';
import { installWatch } from './popout/watch.js';
import { installPoll } from './poll/poll.js';

// Another page gets the notices alone, and no mark that a desktop program
// shows it: the guard's global is the service's documents' only.
if (!onServicePage()) {
  installNotices();
} else if (claimPage()) {
  installNotices();
  silenceNotifications();
  installBanner();
  installModifiedClicks();
  installMenu();
  installRowButtonClicks();
  installWatch();
  installPoll();
}
