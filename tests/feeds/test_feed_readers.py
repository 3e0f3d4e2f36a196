"""The feeds of build/tallomar-website read back by independent readers.

The program runs as a user runs it (its own working folder, a fake xdg-open
first on PATH) for the week of Monday 22 March 2027, whose Sunday is the
spring-forward day in Sofia (03:00 EET becomes 04:00 EEST).  faketime stops
its clock at the time given, so what it writes from the clock (DTSTAMP) is
exactly that time, however slowly it runs.  schedule.ics is then read by
Debian's Python icalendar and imported into a khal calendar of its own
(temporary configuration and data folders, never the user's); programs.json is
compared with the page's PROGRAMS.  The same fixture is published once more
by a computer in New York, whose settings name no time zone, for the week
that ends on its own spring-forward day (Sunday 9 March 2025, 02:00 EST
becomes 03:00 EDT): the feeds then carry New York's zone, and khal on that
computer lists the programs at the computer's local times.  Every reader is
a hard requirement: nothing here is skipped.
"""

import datetime
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest
import zoneinfo

import icalendar

PROGRAM = pathlib.Path(os.environ["TALLOMAR_BINARY_DIR"]) / "tallomar-website"
SOFIA = zoneinfo.ZoneInfo("Europe/Sofia")
NEW_YORK = zoneinfo.ZoneInfo("America/New_York")
UTC = datetime.timezone.utc

# Days run Sunday to Saturday, hours 0 to 23.
SCHEDULE = """[event1]
ID=night
TaskName=Night, Saturday part
EnabledEvent=1
UseDaysOfWeek=1
Days=0000001
Hours=000000000000000000000011
TimeType=1
[event2]
ID=night
TaskName=Night, Sunday part
EnabledEvent=1
UseDaysOfWeek=1
Days=1000000
Hours=111110000000000000000000
TimeType=1
[event3]
ID=spring
TaskName=Sunday evening
EnabledEvent=1
UseDaysOfWeek=1
Days=1000000
Hours=000000000000000000001100
TimeType=1
[event4]
ID=hostile;id, x/y
TaskName=Hostile
EnabledEvent=1
UseDaysOfWeek=1
Days=0100000
Hours=000000001000000000000000
TimeType=1
[event5]
ID=rotation
TaskName=Rotation
EnabledEvent=1
UseDaysOfWeek=1
Days=1111111
Hours=111111111111111111111111
TimeType=1
[event6]
ID=late
TaskName=Late
EnabledEvent=1
UseDaysOfWeek=1
Days=1000000
Hours=000000000000000000000001
Minutes=30
TimeType=1
[event7]
ID=plain
TaskName=Plain
EnabledEvent=1
UseDaysOfWeek=1
Days=0001000
Hours=000000000000110000000000
TimeType=1
[event8]
ID=friday
TaskName=Friday
EnabledEvent=1
UseDaysOfWeek=1
Days=0000010
Hours=000000000000000000000001
TimeType=1
"""

LONG_NAME = "aé€🎺ж" * 40  # 200 characters of one to four octets
HOSTILE_NAME = 'Rock; Roll, \\ "Live"\nSecond line 🎸'
# Debian's icalendar 4.0.3 (and so khal) reads a backslash followed by "n", ","
# or ";" wrongly (it unescapes with chained replacements), so these texts keep
# clear of that; the escaping of such text is checked byte for byte above them.
HOSTILE_TEXT = "a,b;c\\d, 100% \"sure\"\nnext line 😀"

SELECTION = {
    "version": 1,
    "programs": [
        {"event_id": "night", "public_name": "Нощен джаз 🎷", "description": "Smooth; cool, and \\ slashed\nsecond line"},
        {"event_id": "spring", "public_name": LONG_NAME, "description": "One hour less tonight"},
        {"event_id": "hostile;id, x/y", "public_name": HOSTILE_NAME, "description": HOSTILE_TEXT},
        {"event_id": "rotation", "public_name": "Rotation"},
        {"event_id": "late", "public_name": "Late & Loud <b>", "description": "Into next week"},
        {"event_id": "plain", "public_name": "Plain Talk", "description": ""},
        {"event_id": "friday", "public_name": "Friday Night, Live", "description": "Till midnight"},
    ],
}

# The blocks shown, in the page's order: (event id, start, end), Sofia wall clock.
EXPECTED_BLOCKS = [
    ("hostile;id, x/y", "2027-03-22T08:00:00", "2027-03-22T09:00:00"),
    ("plain", "2027-03-24T12:00:00", "2027-03-24T14:00:00"),
    ("friday", "2027-03-26T23:00:00", "2027-03-27T00:00:00"),
    ("night", "2027-03-27T22:00:00", "2027-03-28T05:00:00"),
    ("spring", "2027-03-28T20:00:00", "2027-03-28T22:00:00"),
    ("late", "2027-03-28T23:30:00", "2027-03-29T00:30:00"),
]


def run_generator(work, when, zone="Europe/Sofia"):
    """Runs the program in `work` on a computer in `zone` with its clock stopped at the local time `when`;
    returns its output.

    The monotonic clock runs on, so nothing that waits for a while waits forever."""
    environment = dict(os.environ)
    environment.update(
        TZ=zone,
        HOME=str(work / "home"),
        PATH=str(work / "bin") + os.pathsep + environment.get("PATH", "/usr/bin:/bin"),
    )
    result = subprocess.run(
        ["faketime", "-f", "--exclude-monotonic", when, str(PROGRAM)], cwd=work, env=environment, capture_output=True, text=True, timeout=120
    )
    if result.returncode != 0:
        raise AssertionError(f"tallomar-website failed ({result.returncode}): {result.stderr}")
    if result.stderr:
        raise AssertionError(f"tallomar-website warned: {result.stderr}")
    return result.stdout


def page_programs(page):
    """The entries of the page's `const PROGRAMS = [...];` line."""
    match = re.search(r"^\s*const PROGRAMS = (.*);$", page, re.MULTILINE)
    return json.loads(match.group(1))


def page_blocks(entries):
    """The page's entries with each pair split at midnight joined again."""
    blocks = []
    for entry in entries:
        previous = blocks[-1] if blocks else None
        if (
            previous
            and previous["end_time"] == "24:00"
            and entry["start_time"] == "00:00"
            and entry["event_id"] == previous["event_id"]
            and entry["start"] == previous["end"]
        ):
            blocks[-1] = dict(previous, end=entry["end"], end_time=entry["end_time"])
        else:
            blocks.append(dict(entry))
    return blocks


def wall_clock(iso):
    return datetime.datetime.fromisoformat(iso)


def station_folder(prefix):
    """A new working folder with the fixture's files and a fake xdg-open; its TemporaryDirectory and path."""
    temporary = tempfile.TemporaryDirectory(prefix=prefix)
    work = pathlib.Path(temporary.name)
    (work / "home").mkdir()
    (work / "bin").mkdir()
    opener = work / "bin" / "xdg-open"
    opener.write_text("#!/bin/sh\nexit 0\n")
    opener.chmod(0o755)
    (work / "Admin.sdl").write_text(SCHEDULE, encoding="utf-8")
    (work / "public_calendar.json").write_text(json.dumps(SELECTION, ensure_ascii=False), encoding="utf-8")
    (work / "settings.json").write_text('{"admin_sdl": "Admin.sdl", "export_directory": "site", "station_name": "Radio Zelmora"}')
    return temporary, work


class Published:
    """One publication of the fixture, made once for all tests."""

    folder = None

    @classmethod
    def make(cls):
        if cls.folder:
            return
        cls.temporary, work = station_folder("tallomar-feeds-")
        cls.output = run_generator(work, "2027-03-24 12:00:00")
        site = work / "site"
        cls.ics = (site / "schedule.ics").read_bytes()
        cls.page = (site / "index.html").read_text(encoding="utf-8")
        cls.programs = json.loads((site / "programs.json").read_text(encoding="utf-8"))
        # A second publication later in the same week.
        run_generator(work, "2027-03-26 08:15:00")
        cls.ics_again = (site / "schedule.ics").read_bytes()
        cls.work = work
        cls.folder = site


class PublishedInNewYork:
    """The fixture published on a computer in New York, its settings naming no zone."""

    folder = None

    @classmethod
    def make(cls):
        if cls.folder:
            return
        cls.temporary, work = station_folder("tallomar-feeds-ny-")
        run_generator(work, "2025-03-05 12:00:00", "America/New_York")
        cls.folder = work / "site"
        cls.ics = (cls.folder / "schedule.ics").read_bytes()
        cls.page = (cls.folder / "index.html").read_text(encoding="utf-8")
        cls.programs = json.loads((cls.folder / "programs.json").read_text(encoding="utf-8"))


def setUpModule():
    Published.make()
    PublishedInNewYork.make()


def tearDownModule():
    for published in (Published, PublishedInNewYork):
        if published.folder:
            published.temporary.cleanup()


class PageAndJson(unittest.TestCase):
    def test_the_page_shows_the_expected_blocks(self):
        blocks = page_blocks(page_programs(Published.page))
        self.assertEqual([(b["event_id"], b["start"], b["end"]) for b in blocks], EXPECTED_BLOCKS)
        # The block across Saturday's midnight is two entries on the page; the
        # one past the week's end is one, with its real end.
        self.assertEqual(len(page_programs(Published.page)), len(EXPECTED_BLOCKS) + 1)

    def test_programs_json_holds_the_pages_entries_and_the_week(self):
        self.assertEqual(Published.programs["programs"], page_programs(Published.page))
        header = {key: value for key, value in Published.programs.items() if key != "programs"}
        self.assertEqual(
            header,
            {
                "station": "Radio Zelmora",
                "tagline": "Your Station Around the Clock",
                "timezone": "Europe/Sofia",
                "week": {"label": "Mar 22 \u2013 Mar 28, 2027", "start": "2027-03-22", "end": "2027-03-28"},
            },
        )
        self.assertEqual(list(Published.programs), ["station", "tagline", "timezone", "week", "programs"])
        self.assertIn('<div class="week-label">Mar 22 \u2013 Mar 28, 2027</div>', Published.page)


class IcsAsText(unittest.TestCase):
    def physical_lines(self):
        self.assertTrue(Published.ics.endswith(b"\r\n"))
        lines = Published.ics[:-2].split(b"\r\n")
        for line in lines:
            self.assertNotIn(b"\n", line, "a line break without CR")
            self.assertNotIn(b"\r", line, "a CR without line feed")
        return lines

    def test_lines_end_in_crlf_hold_75_octets_at_most_and_never_split_a_character(self):
        lines = self.physical_lines()
        for line in lines:
            self.assertLessEqual(len(line), 75, line)
            line.decode("utf-8")  # raises where a character was split
        # The 200-character name needed folding.
        self.assertTrue(any(line.startswith(b" ") for line in lines))

    def test_values_are_escaped_as_the_format_asks(self):
        unfolded = re.sub(rb"\r\n ", b"", Published.ics).decode("utf-8")
        self.assertIn('\r\nSUMMARY:Rock\\; Roll\\, \\\\ "Live"\\nSecond line 🎸\r\n', unfolded)
        self.assertIn('\r\nDESCRIPTION:a\\,b\\;c\\\\d\\, 100% "sure"\\nnext line 😀\r\n', unfolded)
        self.assertIn("\r\nSUMMARY:" + LONG_NAME + "\r\n", unfolded)


class IcsReadByIcalendar(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.calendar = icalendar.Calendar.from_ical(Published.ics)
        cls.events = cls.calendar.walk("VEVENT")

    def test_calendar_properties_and_one_zone(self):
        calendar = self.calendar
        self.assertEqual(calendar.name, "VCALENDAR")
        self.assertEqual(str(calendar["VERSION"]), "2.0")
        self.assertEqual(str(calendar["PRODID"]), "-//Tallomar//Public Calendar//EN")
        self.assertEqual(str(calendar["CALSCALE"]), "GREGORIAN")
        zones = calendar.walk("VTIMEZONE")
        self.assertEqual([str(zone["TZID"]) for zone in zones], ["Europe/Sofia"])

    def test_one_event_per_shown_block_with_the_pages_texts_and_times(self):
        blocks = page_blocks(page_programs(Published.page))
        self.assertEqual(len(self.events), len(blocks))
        for event, block in zip(self.events, blocks):
            with self.subTest(block["event_id"]):
                self.assertEqual(str(event["SUMMARY"]), block["title"])
                if block["description"]:
                    self.assertEqual(str(event["DESCRIPTION"]), block["description"])
                else:
                    self.assertNotIn("DESCRIPTION", event)
                for name, key in (("DTSTART", "start"), ("DTEND", "end")):
                    self.assertEqual(event[name].params["TZID"], "Europe/Sofia")
                    self.assertEqual(event[name].dt.replace(tzinfo=None), wall_clock(block[key]))
                self.assertEqual(event["DTSTAMP"].dt, datetime.datetime(2027, 3, 24, 10, 0, tzinfo=UTC))
        self.assertEqual(str(self.events[0]["SUMMARY"]), HOSTILE_NAME)
        self.assertEqual(str(self.events[0]["DESCRIPTION"]), HOSTILE_TEXT)
        self.assertEqual(str(self.events[4]["SUMMARY"]), LONG_NAME)
        self.assertEqual(len(LONG_NAME), 200)

    def test_the_zones_rules_give_sofias_offsets_around_the_change(self):
        zone = self.calendar.walk("VTIMEZONE")[0].to_tz()
        for block_start, _, block_end in ((b[1], None, b[2]) for b in EXPECTED_BLOCKS):
            for iso in (block_start, block_end):
                local = wall_clock(iso)
                self.assertEqual(
                    zone.localize(local).astimezone(UTC), local.replace(tzinfo=SOFIA).astimezone(UTC), iso
                )
        # Saturday 22:00 is EET, Sunday 05:00 and 20:00 EEST: the night lasts six hours.
        night = self.events[3]
        start = zone.localize(night["DTSTART"].dt.replace(tzinfo=None))
        end = zone.localize(night["DTEND"].dt.replace(tzinfo=None))
        self.assertEqual(start.astimezone(UTC), datetime.datetime(2027, 3, 27, 20, 0, tzinfo=UTC))
        self.assertEqual(end - start, datetime.timedelta(hours=6))
        spring = zone.localize(self.events[4]["DTSTART"].dt.replace(tzinfo=None))
        self.assertEqual(spring.astimezone(UTC), datetime.datetime(2027, 3, 28, 17, 0, tzinfo=UTC))

    def test_uids_are_unique_and_stay_when_published_again(self):
        uids = [str(event["UID"]) for event in self.events]
        self.assertEqual(len(set(uids)), len(uids))
        self.assertEqual(uids[0], "hostile_3Bid_2C_20x_2Fy-20270322T080000@radio-zelmora.tallomar")
        self.assertEqual(uids[3], "night-20270327T220000@radio-zelmora.tallomar")
        again = icalendar.Calendar.from_ical(Published.ics_again).walk("VEVENT")
        self.assertEqual([str(event["UID"]) for event in again], uids)
        self.assertEqual(again[0]["DTSTAMP"].dt, datetime.datetime(2027, 3, 26, 6, 15, tzinfo=UTC))


KHAL_CONFIG = """[calendars]
[[radio]]
path = {path}
type = calendar
[locale]
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
local_timezone = {zone}
default_timezone = {zone}
"""

FIELD = "\x1f"
RECORD = "\x1e"


def khal_list(ics_path, first_day, last_day, line_format, zone="Europe/Sofia"):
    """Imports the file into a new khal calendar on a computer in `zone` and lists the days."""
    with tempfile.TemporaryDirectory(prefix="tallomar-khal-") as folder:
        folder = pathlib.Path(folder)
        (folder / "calendar").mkdir()
        config = folder / "config"
        config.write_text(KHAL_CONFIG.format(path=folder / "calendar", zone=zone))
        environment = dict(os.environ)
        environment.update(
            HOME=str(folder),
            XDG_CONFIG_HOME=str(folder / "config-home"),
            XDG_DATA_HOME=str(folder / "data-home"),
            XDG_CACHE_HOME=str(folder / "cache-home"),
            LC_ALL="C.UTF-8",
            TZ=zone,
        )
        khal = shutil.which("khal") or "/usr/bin/khal"

        def run(*arguments):
            result = subprocess.run(
                [khal, "-c", str(config), *arguments], env=environment, capture_output=True, text=True, timeout=120
            )
            if result.returncode != 0:
                raise AssertionError(f"khal {arguments[0]} failed: {result.stderr}")
            return result.stdout

        run("import", "--batch", "-a", "radio", str(ics_path))
        return run("list", "--once", "--format", line_format, "--day-format", "", first_day, last_day)


class IcsImportedIntoKhal(unittest.TestCase):
    def test_khal_lists_the_pages_programs_at_the_same_sofia_times(self):
        listing = khal_list(
            Published.folder / "schedule.ics",
            "2027-03-22",
            "2027-03-29",
            FIELD.join(["{start}", "{end}", "{title}", "{description}"]) + RECORD,
        )
        records = [record.lstrip("\n") for record in listing.split(RECORD)]
        self.assertEqual(records[-1].strip(), "")
        listed = [tuple(record.split(FIELD)) for record in records[:-1]]

        def minutes(iso):
            return wall_clock(iso).strftime("%Y-%m-%d %H:%M")

        expected = [
            (minutes(b["start"]), minutes(b["end"]), b["title"], b["description"].strip())
            for b in page_blocks(page_programs(Published.page))
        ]
        self.assertEqual(sorted(listed), sorted(expected))
        # Spot checks, written out: across midnight and across the change of clocks.
        self.assertIn(("2027-03-27 22:00", "2027-03-28 05:00", "Нощен джаз 🎷",
                       "Smooth; cool, and \\ slashed\nsecond line"), listed)
        self.assertIn(("2027-03-28 20:00", "2027-03-28 22:00", LONG_NAME, "One hour less tonight"), listed)
        self.assertIn(("2027-03-22 08:00", "2027-03-22 09:00", HOSTILE_NAME, HOSTILE_TEXT), listed)


# The blocks of the New York publication: (event id, start, end), the
# computer's wall clock.  Saturday 22:00 EST to Sunday 05:00 EDT is six hours.
NEW_YORK_BLOCKS = [
    ("hostile;id, x/y", "2025-03-03T08:00:00", "2025-03-03T09:00:00"),
    ("plain", "2025-03-05T12:00:00", "2025-03-05T14:00:00"),
    ("friday", "2025-03-07T23:00:00", "2025-03-08T00:00:00"),
    ("night", "2025-03-08T22:00:00", "2025-03-09T05:00:00"),
    ("spring", "2025-03-09T20:00:00", "2025-03-09T22:00:00"),
    ("late", "2025-03-09T23:30:00", "2025-03-10T00:30:00"),
]


class StationInNewYork(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.calendar = icalendar.Calendar.from_ical(PublishedInNewYork.ics)
        cls.events = cls.calendar.walk("VEVENT")
        cls.blocks = page_blocks(page_programs(PublishedInNewYork.page))

    def test_the_page_and_programs_json_name_the_computers_zone(self):
        self.assertEqual([(b["event_id"], b["start"], b["end"]) for b in self.blocks], NEW_YORK_BLOCKS)
        self.assertEqual(PublishedInNewYork.programs["timezone"], "America/New_York")
        self.assertIn('const STATION_TIMEZONE = "America/New_York";', PublishedInNewYork.page)
        self.assertIn('<div id="zone-note">All times shown in America/New_York</div>', PublishedInNewYork.page)

    def test_icalendar_reads_new_yorks_zone_and_times(self):
        zones = self.calendar.walk("VTIMEZONE")
        self.assertEqual([str(zone["TZID"]) for zone in zones], ["America/New_York"])
        self.assertEqual(str(self.calendar["X-WR-TIMEZONE"]), "America/New_York")
        self.assertEqual(len(self.events), len(self.blocks))
        zone = zones[0].to_tz()
        for event, block in zip(self.events, self.blocks):
            with self.subTest(block["event_id"]):
                for name, key in (("DTSTART", "start"), ("DTEND", "end")):
                    self.assertEqual(event[name].params["TZID"], "America/New_York")
                    local = wall_clock(block[key])
                    self.assertEqual(event[name].dt.replace(tzinfo=None), local)
                    self.assertEqual(
                        zone.localize(local).astimezone(UTC), local.replace(tzinfo=NEW_YORK).astimezone(UTC)
                    )
        night = self.events[3]
        start = zone.localize(night["DTSTART"].dt.replace(tzinfo=None))
        end = zone.localize(night["DTEND"].dt.replace(tzinfo=None))
        self.assertEqual(start.astimezone(UTC), datetime.datetime(2025, 3, 9, 3, 0, tzinfo=UTC))
        self.assertEqual(end - start, datetime.timedelta(hours=6))
        spring = zone.localize(self.events[4]["DTSTART"].dt.replace(tzinfo=None))
        self.assertEqual(spring.astimezone(UTC), datetime.datetime(2025, 3, 10, 0, 0, tzinfo=UTC))

    def test_khal_in_new_york_lists_the_computers_local_times(self):
        listing = khal_list(
            PublishedInNewYork.folder / "schedule.ics",
            "2025-03-03",
            "2025-03-10",
            FIELD.join(["{start}", "{end}", "{title}"]) + RECORD,
            "America/New_York",
        )
        records = [record.lstrip("\n") for record in listing.split(RECORD)]
        self.assertEqual(records[-1].strip(), "")
        listed = [tuple(record.split(FIELD)) for record in records[:-1]]
        expected = [
            (wall_clock(start).strftime("%Y-%m-%d %H:%M"), wall_clock(end).strftime("%Y-%m-%d %H:%M"), title)
            for (_, start, end), title in zip(NEW_YORK_BLOCKS, (b["title"] for b in self.blocks))
        ]
        self.assertEqual(sorted(listed), sorted(expected))
        self.assertIn(("2025-03-08 22:00", "2025-03-09 05:00", "Нощен джаз 🎷"), listed)
        self.assertIn(("2025-03-09 20:00", "2025-03-09 22:00", LONG_NAME), listed)


if __name__ == "__main__":
    unittest.main()
