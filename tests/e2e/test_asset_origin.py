"""The program's own pages (the start page and the error page, at
quillora://app) belong to the program alone: no page of another origin can
frame, fetch, open or load them, an error page the program did not put up
retries nothing, and a script the program evaluates for one document does
nothing in a document that committed after it."""

from urllib.parse import quote

from harness.base import E2ETest
from harness.fixtures import OTHER_PORT_ORIGIN
from harness.service import ORIGIN
from harness.wait import stays, wait_until

FOREIGN = OTHER_PORT_ORIGIN + "/foreign.html"
START_PAGE = "quillora://app/index.html"
SERVICE_FILE = "/files/informe.pdf"
# The start page asks the service whether it answers: a start page running
# anywhere shows up at the service as this request.
PING = "/favicon.svg?ping="


class AssetOriginTest(E2ETest):
    def setUp(self):
        super().setUp()
        self.service = self.start_service()
        self.app = self.start_app_on_service()
        self.start_fixture_servers()

    def show_foreign_page(self):
        self.app.control.navigate("main", FOREIGN)
        self.app.wait_eval("main", f"location.href === {FOREIGN!r} && document.readyState === 'complete'",
                           what="the foreign page in main")
        self.service.clear_requests()

    def requests_for(self, path):
        return [r for r in self.service.requests() if r["path"].split("?")[0] == path]

    def assert_no_start_page_ran(self, seconds=3):
        def no_ping():
            return not [r for r in self.service.requests() if r["path"].startswith(PING)]
        stays(no_ping, seconds, "no start page asking for the service")


class TestForeignPagesCannotReachTheLocalOrigin(AssetOriginTest):
    def test_a_foreign_page_cannot_frame_the_start_page(self):
        self.show_foreign_page()
        # A blocked frame stays an empty document of the page's own origin;
        # a framed start page would be another origin's, out of reach.
        shown = self.app.eval("main", f"""new Promise((resolve) => {{
            const frame = document.createElement('iframe');
            frame.onload = () => setTimeout(() => {{
              try {{ resolve('empty ' + frame.contentWindow.location.href); }}
              catch (e) {{ resolve('framed'); }}
            }}, 500);
            frame.src = {START_PAGE!r};
            document.body.append(frame);
            setTimeout(() => resolve('no load event'), 5000);
        }})""")
        self.assertNotEqual(shown, "framed")
        self.assert_no_start_page_ran()

    def test_a_foreign_page_cannot_fetch_the_local_pages(self):
        self.show_foreign_page()
        # Even an opaque answer would say that the request went through.
        for path in ("/index.html", "/offline.html", "/offline.js"):
            outcome = self.app.eval("main", f"""fetch('quillora://app{path}', {{mode: 'no-cors'}})
                .then(() => 'answered', () => 'refused')""")
            self.assertEqual(outcome, "refused", path)

    def test_a_foreign_page_cannot_open_the_start_page(self):
        self.show_foreign_page()
        # A pop-up of its own opening is refused by the new-window rules; a
        # pop-up it opened on the service, which it may then send elsewhere,
        # cannot be sent to the start page either.
        self.assertFalse(self.app.eval("main", f"window.open({START_PAGE!r}) !== null"))
        self.app.eval("main", f"window.__popup = window.open({ORIGIN + '/admin'!r}); true")
        wait_until(lambda: [p for p in self.app.popups() if p["url"].startswith(ORIGIN)], 10,
                   "the pop-up on the service")
        self.service.clear_requests()
        self.app.eval("main", f"window.__popup.location = {START_PAGE!r}; true")
        self.assert_no_start_page_ran()
        for popup in self.app.popups():
            self.assertFalse(popup["url"].startswith("quillora:"), popup)

    def test_a_foreign_page_cannot_navigate_to_the_start_page(self):
        self.show_foreign_page()
        self.app.eval("main", f"location.href = {START_PAGE!r}; true")
        self.assert_no_start_page_ran()
        self.assertEqual(self.app.eval("main", "location.href"), FOREIGN)


class TestErrorPagesOfTheProgramOnly(AssetOriginTest):
    def test_an_error_page_the_program_did_not_put_up_retries_nothing(self):
        # The error page's address as a page could make it up: for a file of
        # the service, without the key of the program's own error pages.
        made_up = "quillora://app/offline.html?u=" + quote(ORIGIN + SERVICE_FILE, safe="")
        self.service.clear_requests()
        self.app.control.navigate("main", made_up)
        self.app.wait_eval("main", "location.href.startsWith('quillora://app/offline.html')"
                           " && document.readyState === 'complete'", what="the made-up error page")
        self.assertTrue(self.app.eval("main", "document.getElementById('retry').hidden"),
                        "its button offers no retry")
        # The program's first retry would come after 2 s, the next 4 s later.
        stays(lambda: not self.requests_for(SERVICE_FILE), 8, "no request for the service's file")
        self.assertEqual(list(self.desktop.downloads.iterdir()), [])

    def test_the_programs_own_error_page_still_offers_its_retry(self):
        self.service.stop()
        self.app.control.navigate("main", ORIGIN + "/admin")
        self.app.wait_eval("main", "location.href.startsWith('quillora://app/offline.html')"
                           " && document.readyState === 'complete'", timeout=20,
                           what="the program's error page")
        self.assertFalse(self.app.eval("main", "document.getElementById('retry').hidden"))
        self.service.start()
        self.app.wait_loaded("main", ORIGIN + "/admin", timeout=20)


class TestProgramScriptsCheckTheirDocument(AssetOriginTest):
    TOUCH = "window.__touched = location.origin; document.title = 'tocado';"

    def test_a_script_meant_for_the_service_does_nothing_in_a_later_document(self):
        # What the program evaluates for the service's document, kept until
        # another document has committed in the window, then run there: as
        # when a page commits between the program's check and the evaluation.
        self.app.wait_eval("main", "location.origin === " + repr(ORIGIN), what="the service in main")
        script = self.app.control.program_script("main", self.TOUCH)
        self.show_foreign_page()
        self.app.eval("main", script)
        self.assertIsNone(self.app.eval("main", "window.__touched ?? null"))
        self.assertEqual(self.app.eval("main", "document.title"), "Página ajena")
        # The same text does its work in a document of the service.
        self.app.control.navigate("main", ORIGIN + "/admin")
        self.app.wait_loaded("main", ORIGIN + "/admin")
        self.app.eval("main", script)
        self.assertEqual(self.app.eval("main", "window.__touched ?? null"), ORIGIN)

    def test_a_script_for_the_foreign_document_is_guarded_to_its_own_origin(self):
        # The guard follows the document the program looked at, whatever it is.
        self.show_foreign_page()
        script = self.app.control.program_script("main", self.TOUCH)
        self.app.control.navigate("main", ORIGIN + "/admin")
        self.app.wait_loaded("main", ORIGIN + "/admin")
        self.app.eval("main", script)
        self.assertIsNone(self.app.eval("main", "window.__touched ?? null"))
