"""The bench control's switch of the list page's validators, through the
service's own request handling (no server, no network):

  python3 tests/service/test_bench_control.py
"""
import json
import os
import sys
import unittest
from http import HTTPStatus
from urllib.parse import parse_qs

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bench  # noqa: E402
import routes  # noqa: E402
from server import Service  # noqa: E402

LIST = "/admin/conversations"


def configure(service, **changes):
    response = bench.control(service, "POST", "/__control/bench", changes)
    return json.loads(response.body)


def get_list(service, headers=None):
    """The list page as the server answers it."""
    request = routes.Request(method="GET", path=LIST, query=parse_qs("filter=todas"),
                             target=LIST + "?filter=todas", headers=headers or {})
    return bench.route(service, request) or routes.handle(service, request)


def header(response, name):
    found = [v for k, v in response.headers if k == name]
    return found[0] if found else None


class TestListValidators(unittest.TestCase):
    def setUp(self):
        self.service = Service(login=False)
        self.first = get_list(self.service)
        # What a client that keeps the first answer sends back.
        self.conditions = {
            "If-None-Match": {"If-None-Match": header(self.first, "ETag")},
            "If-Modified-Since": {"If-Modified-Since": header(self.first, "Last-Modified")},
        }

    def test_by_default_the_list_carries_validators_and_an_unchanged_list_is_not_sent_again(self):
        self.assertTrue(configure(self.service)["validators"])
        self.assertEqual(self.first.status, HTTPStatus.OK)
        self.assertIsNotNone(header(self.first, "ETag"))
        self.assertIsNotNone(header(self.first, "Last-Modified"))
        for name, headers in self.conditions.items():
            with self.subTest(condition=name):
                answer = get_list(self.service, headers)
                self.assertEqual(answer.status, HTTPStatus.NOT_MODIFIED)
                self.assertEqual(answer.body, b"")

    def test_without_validators_every_request_gets_the_whole_unchanged_list(self):
        self.assertFalse(configure(self.service, validators=False)["validators"])
        for name, headers in {"none": {}, **self.conditions}.items():
            with self.subTest(condition=name):
                answer = get_list(self.service, headers)
                self.assertEqual(answer.status, HTTPStatus.OK)
                self.assertEqual(answer.body, self.first.body)
                self.assertIsNone(header(answer, "ETag"))
                self.assertIsNone(header(answer, "Last-Modified"))
                self.assertEqual(header(answer, "Cache-Control"), "private, no-cache")

    def test_the_switch_holds_through_other_bench_changes_until_turned_back_on(self):
        configure(self.service, validators=False)
        reported = configure(self.service, home_list=True, refresh_ms=0, beacon=True)
        self.assertFalse(reported["validators"])
        self.assertEqual(get_list(self.service, self.conditions["If-None-Match"]).status, HTTPStatus.OK)

        self.assertTrue(configure(self.service, validators=True)["validators"])
        self.assertEqual(get_list(self.service, self.conditions["If-None-Match"]).status,
                         HTTPStatus.NOT_MODIFIED)


if __name__ == "__main__":
    unittest.main()
