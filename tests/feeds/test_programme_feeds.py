"""Each programme's own calendar (programs/{slug}.ics) and the programme cards in the feeds, read back by
Debian's Python icalendar and by khal, and the page's structured data parsed as JSON.

The fixture of test_feed_readers is published with hosts, links and a picture for some programmes and the
station's site, stream and logo in the settings.
"""

import json
import pathlib
import re
import struct
import unittest
import zlib

import icalendar

from test_feed_readers import FIELD, RECORD, khal_list, run_generator, station_folder, SELECTION


def png(width, height):
    """A PNG of one colour, written with the standard library alone."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"\x20\x80\xc0" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


CARDS = {
    "night": {"hosts": "Мария Петрова & Иван Иванов", "url": "https://radio.example/night",
              "listen_again_url": "https://radio.example/night/podcast"},
    "plain": {"hosts": "Plain Host", "image": "picture"},
    "hostile;id, x/y": {"url": "http://radio.example/hostile?a=1&b=2"},
}


class PublishedWithCards:
    folder = None

    @classmethod
    def make(cls):
        if cls.folder:
            return
        cls.temporary, work = station_folder("tallomar-cards-")
        picture = work / "plain.png"
        picture.write_bytes(png(900, 300))
        programs = []
        for entry in SELECTION["programs"]:
            card = dict(CARDS.get(entry["event_id"], {}))
            if card.get("image"):
                card["image"] = {"source": str(picture), "sha256": ""}
            programs.append(dict(entry, **card))
        (work / "public_calendar.json").write_text(json.dumps({"version": 1, "programs": programs},
                                                              ensure_ascii=False), encoding="utf-8")
        (work / "settings.json").write_text(json.dumps({
            "admin_sdl": "Admin.sdl", "export_directory": "site", "station_name": "Radio Zelmora",
            "station_tagline": "Your Station Around the Clock", "time_zone": "Europe/Sofia",
            "site_url": "https://radio.example/guide/",
            "stream_url": "https://stream.radio.example/live.mp3"}))
        run_generator(work, "2027-03-24 12:00:00")
        cls.folder = work / "site"
        cls.ics = (cls.folder / "schedule.ics").read_bytes()
        cls.page = (cls.folder / "index.html").read_text(encoding="utf-8")
        cls.programs = json.loads((cls.folder / "programs.json").read_text(encoding="utf-8"))


def setUpModule():
    PublishedWithCards.make()


def tearDownModule():
    if PublishedWithCards.folder:
        PublishedWithCards.temporary.cleanup()


def events_by_uid(data):
    return {str(event["UID"]): event for event in icalendar.Calendar.from_ical(data).walk("VEVENT")}


class ProgrammeCalendars(unittest.TestCase):
    def feeds(self):
        return {path.name: path.read_bytes() for path in (PublishedWithCards.folder / "programs").iterdir()}

    def test_one_calendar_per_programme_shown_each_with_its_airings_under_the_same_uids(self):
        feeds = self.feeds()
        self.assertEqual(sorted(feeds), sorted([
            "friday.ics", "late.ics", "night.ics", "plain.ics", "spring.ics",
            "hostile-id-x-y_" + re.search(r"hostile-id-x-y_([0-9a-f]{16})\.ics", " ".join(feeds)).group(1) + ".ics"]))
        whole = events_by_uid(PublishedWithCards.ics)
        seen = {}
        for name, data in feeds.items():
            with self.subTest(name):
                calendar = icalendar.Calendar.from_ical(data)
                self.assertEqual([str(zone["TZID"]) for zone in calendar.walk("VTIMEZONE")], ["Europe/Sofia"])
                events = events_by_uid(data)
                self.assertTrue(events)
                for uid, event in events.items():
                    self.assertIn(uid, whole)
                    self.assertEqual(event.to_ical(), whole[uid].to_ical())
                    seen[uid] = name
                self.assertEqual(len({str(event["SUMMARY"]) for event in events.values()}), 1)
        # Every airing of the station's calendar is in exactly one programme's.
        self.assertEqual(sorted(seen), sorted(whole))

    def test_the_zone_is_the_stations_calendars_to_the_byte(self):
        zone = re.search(rb"BEGIN:VTIMEZONE.*?END:VTIMEZONE\r\n", PublishedWithCards.ics, re.S).group(0)
        for name, data in self.feeds().items():
            self.assertIn(zone, data, name)
        night = icalendar.Calendar.from_ical(self.feeds()["night.ics"])
        self.assertEqual(str(night["X-WR-CALNAME"]), "Radio Zelmora \u2013 Нощен джаз 🎷")

    def test_khal_lists_one_programmes_airings_alone(self):
        listing = khal_list(PublishedWithCards.folder / "programs" / "night.ics", "2027-03-22", "2027-03-29",
                            FIELD.join(["{start}", "{end}", "{title}"]) + RECORD)
        records = [record.lstrip("\n") for record in listing.split(RECORD)][:-1]
        self.assertEqual([tuple(r.split(FIELD)) for r in records],
                         [("2027-03-27 22:00", "2027-03-28 05:00", "Нощен джаз 🎷")])


class CardsInTheFeeds(unittest.TestCase):
    def test_schedule_ics_carries_url_image_and_hosts(self):
        events = list(events_by_uid(PublishedWithCards.ics).values())
        night = next(e for e in events if str(e["UID"]).startswith("night-"))
        self.assertEqual(str(night["URL"]), "https://radio.example/night")
        self.assertEqual(str(night["DESCRIPTION"]),
                         "Hosts: Мария Петрова & Иван Иванов\n\nSmooth; cool, and \\ slashed\nsecond line")
        self.assertNotIn("IMAGE", night)
        plain = next(e for e in events if str(e["UID"]).startswith("plain-"))
        self.assertEqual(str(plain["DESCRIPTION"]), "Hosts: Plain Host")
        self.assertEqual(str(plain["IMAGE"]), "https://radio.example/guide/images/plain.png")
        self.assertEqual(plain["IMAGE"].params["VALUE"], "URI")
        hostile = next(e for e in events if str(e["UID"]).startswith("hostile"))
        self.assertEqual(str(hostile["URL"]), "http://radio.example/hostile?a=1&b=2")

    def test_programs_json_carries_the_cards_and_the_station(self):
        programs = PublishedWithCards.programs
        self.assertEqual(list(programs)[:6], ["station", "tagline", "timezone", "site_url", "stream_url", "week"])
        self.assertEqual(programs["site_url"], "https://radio.example/guide/")
        self.assertEqual(programs["stream_url"], "https://stream.radio.example/live.mp3")
        self.assertNotIn("logo", programs)
        by_id = {p["event_id"]: p for p in programs["programs"]}
        self.assertEqual(by_id["night"]["hosts"], "Мария Петрова & Иван Иванов")
        self.assertEqual(by_id["night"]["listen_again_url"], "https://radio.example/night/podcast")
        self.assertEqual(by_id["plain"]["image"], "https://radio.example/guide/images/plain.png")
        for key in ("hosts", "image", "url", "listen_again_url"):
            self.assertNotIn(key, by_id["friday"])

    def test_the_pictures_are_written_scaled(self):
        images = sorted(path.name for path in (PublishedWithCards.folder / "images").iterdir())
        self.assertEqual(images, ["plain-small.png", "plain.png"])
        for name, size in (("plain.png", (600, 200)), ("plain-small.png", (128, 128))):
            data = (PublishedWithCards.folder / "images" / name).read_bytes()
            self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", data[16:24]), size, name)


class StructuredData(unittest.TestCase):
    def test_the_page_describes_the_station_and_its_programmes(self):
        block = re.search(r'<script type="application/ld\+json">(.*?)</script>', PublishedWithCards.page, re.S)
        self.assertNotIn("<", block.group(1))
        data = json.loads(block.group(1))
        self.assertEqual(data["@context"], "https://schema.org")
        station, service, programmes = data["@graph"]
        self.assertEqual(station["@type"], "RadioStation")
        self.assertEqual(station["url"], "https://radio.example/guide/")
        self.assertEqual(service["@type"], "BroadcastService")
        self.assertEqual(service["broadcaster"], {"@id": station["@id"]})
        self.assertEqual(programmes["@type"], "ItemList")
        items = programmes["itemListElement"]
        self.assertEqual([item["position"] for item in items], list(range(1, len(items) + 1)))
        series = {item["item"]["name"]: item["item"] for item in items}
        self.assertTrue(all(s["@type"] == "RadioSeries" for s in series.values()))
        self.assertEqual(len(series), 6)
        self.assertEqual(series["Plain Talk"]["image"], "https://radio.example/guide/images/plain.png")
        self.assertEqual(series["Нощен джаз 🎷"]["url"], "https://radio.example/night")
        self.assertEqual(series["Late & Loud <b>"]["description"], "Into next week")
        # Single airings are not described.
        self.assertNotIn("Event", block.group(1))


if __name__ == "__main__":
    unittest.main()
