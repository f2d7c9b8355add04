"""What one click of the user may hand to the system: one address, and of a
mail address only what the mail program shows (recipients, subject, body,
copies), never a file to attach."""

from harness.base import E2ETest
from harness.fixtures import OTHER_HOST_ORIGIN
from harness.wait import stays

ASAN = True  # the asan layer runs the whole module (harness/layers.py)

PAGE = OTHER_HOST_ORIGIN + "/hand-overs.html"
# The page's two mail addresses as the mail program may get them: which one
# the engine reports first is its own affair.
MAIL = {"mailto:rrhh@example.com?subject=Hola&body=Gracias%20%26%20adi%C3%B3s",
        "mailto:otro@example.com?subject=Otro"}


class TestOneHandOverPerClick(E2ETest):
    def setUp(self):
        super().setUp()
        self.start_service()
        self.start_fixture_servers()
        self.app = self.start_app_on_service()
        self.app.control.navigate("main", PAGE)
        self.app.wait_loaded("main", PAGE)

    def click_and_wait_for_the_page(self, attempts):
        self.app.click("main", "#many")
        self.app.wait_eval("main", f"window.__attempts >= {attempts}", what="the page's attempts")

    def test_a_click_that_tries_many_addresses_hands_out_one_without_its_attachment(self):
        self.click_and_wait_for_the_page(4)
        self.assertIn(self.wait_handed_urls(1)[0], MAIL)
        # Longer than any of the page's timers after the click.
        stays(lambda: len(self.desktop.handed_urls()) == 1, 2.5,
              f"one address for one click (got {self.desktop.handed_urls()})")
        self.assertEqual(self.app.url("main"), PAGE, "the page stays")

        # The next click is a new gesture: one more address, and no more.
        self.click_and_wait_for_the_page(8)
        handed = self.wait_handed_urls(2)
        self.assertIn(handed[1], MAIL)
        stays(lambda: len(self.desktop.handed_urls()) == 2, 2.5,
              f"one address for the second click (got {self.desktop.handed_urls()})")
