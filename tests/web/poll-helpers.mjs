// What the poll's tests share: the commands the poll sends, a page of the
// service with the page script on which to poll, one poll at a time, and the
// seen map in local storage.
import assert from 'node:assert/strict';
import { pausedClock, scriptedPage, settle } from './helpers.mjs';

export const SEEN_KEY = 'quillora-desktop:seen';

export const notify = (id, name, text) => ({ name: 'notify_message', args: { id, name, text } });
export const unread = (count) => ({ name: 'set_unread', args: { count } });
export const inboxState = (state) => ({ name: 'set_inbox_state', args: { state } });

// A page of the service with the page script, not yet polled. `initScript`
// runs before the page script; `clock` pauses the page's clock.
export async function pollPage(browser, origin, { initScript, clock = false, options } = {}) {
  const opened = await scriptedPage(browser, origin, options);
  if (initScript) await opened.page.addInitScript(initScript);
  if (clock) await pausedClock(opened.page);
  await opened.page.goto(origin + '/admin/test-links');
  return opened;
}

// Runs one poll and returns the commands it sent.
export async function poll(page, commands) {
  commands.length = 0;
  assert.equal(await page.evaluate(() => window.__quilloraPoll()), undefined);
  await settle(page);
  return [...commands];
}

export const seenMap = (page) => page.evaluate((key) => localStorage.getItem(key), SEEN_KEY);
export const setSeen = (page, text) =>
  page.evaluate(([key, value]) => localStorage.setItem(key, value), [SEEN_KEY, text]);
