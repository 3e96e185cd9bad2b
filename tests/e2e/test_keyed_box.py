"""Boxes holding one key in /data/oled.key, on a segment with the
operator's PC: only datagrams signed with that key for the box they reach
change it, each at most once, and a flood of strangers never hides a box
from the operator who holds the key."""

import hashlib
import hmac
import os
import re
import socket
import subprocess
import threading
import time
import urllib.request

from harness import BIN_DIR, eventually, main, run
from segment import Listener, OperatorSegment

KEY = b"the fleet's key\n, any bytes"
KEYED = {"/data/oled.key": KEY, "/data/oled.counter": "1\n"}
BOX_A, BOX_B, THIRD, GROUP = "10.0.0.5", "10.0.0.6", "10.0.0.7", "224.168.1.1"
README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def signed(datagram, counter, to, key=KEY):
    text = "%s|auth=%d" % (datagram, counter)
    return text + ":" + hmac.new(key, ("%s|%s" % (to, text)).encode(), hashlib.sha256).hexdigest()


class KeyedBoxes(OperatorSegment):
    def setUp(self):
        super().setUp()
        self.sock = self.netns.udp_socket()
        self.sock.settimeout(5)
        self.addCleanup(self.sock.close)

    def send(self, datagram, to):
        self.sock.sendto(datagram.encode(), (to, 16124))

    def refused(self, box, to, datagram, reason):
        start = len(box.output())
        self.send(datagram, to)
        port = self.sock.getsockname()[1]
        box.wait_for("refused a datagram from %s:%d: %s" % (self.OPERATOR, port, reason), after=start)

    def test_a_signature_holds_once_and_only_where_it_was_sent(self):
        a, b = self.serving_box(BOX_A, files=KEYED), self.serving_box(BOX_B, files=KEYED)
        third = Listener(self.station(THIRD), THIRD)
        self.addCleanup(third.close)
        before = b.read("/data/oled.ini")
        for_a = signed("cpu=0|sleep=7", 1000, BOX_A)
        self.refused(b, BOX_B, "cpu=0|sleep=7", "not signed")
        self.refused(b, BOX_B, "replyoled=%s:16124" % THIRD, "not signed")
        self.refused(b, BOX_B, for_a, "wrong MAC")  # caught on its way to A
        self.refused(b, BOX_B, signed("cpu=0|sleep=7", 1000, BOX_B, key=b"another key, also long"), "wrong MAC")
        self.assertEqual(b.read("/data/oled.ini"), before)
        self.send(for_a, BOX_A)
        self.wait_for_setting(a, "OLed_a_sleep_tim=7")
        self.refused(a, BOX_A, for_a, "counter 1000 not above the last accepted")

        # Through the group: taken by both once, and one reply from each
        # however many the datagram asks for.
        group = signed("vi=0|replyoled=%s:16124|%s" % (THIRD, "|".join(["replyoled"] * 90)), 2000, GROUP)
        self.assertLessEqual(len(group), 1024)
        self.send(group, GROUP)
        for box in (a, b):
            self.wait_for_setting(box, "OLed_a_vi=0")
        time.sleep(0.5)
        replies = [source for source, text in third.received() if text.startswith("[oled]")]
        self.assertEqual(sorted(replies), [BOX_A, BOX_B])
        self.refused(b, GROUP, group, "counter 2000 not above the last accepted")

        # The counter is on flash before the change: a restart forgets none.
        a.signal()
        a.wait()
        self.started(a, BOX_A)
        self.refused(a, BOX_A, for_a, "counter 1000 not above the last accepted")

    def test_without_its_counter_file_a_box_refuses_every_change(self):
        box = self.serving_box(BOX_A, files={"/data/oled.key": KEY})
        box.wait_for("/data/oled.counter: cannot be read (No such file or directory): every change is refused")
        self.refused(box, BOX_A, signed("cpu=0", 5, BOX_A), "the box's key or counter file is unusable")
        box.signal()
        box.wait()
        box.write("/data/oled.counter", "1\n")  # as the README's provisioning does
        self.started(box, BOX_A)
        self.send(signed("cpu=0", 5, BOX_A), BOX_A)
        self.wait_for_setting(box, "OLed_a_cpu=0")
        self.refused(box, BOX_A, signed("vi=0", 1, BOX_A), "counter 1 not above the last accepted")

    def test_oledctl_and_the_readme_script_sign_with_the_key(self):
        box = self.serving_box(BOX_A, files=KEYED)
        key_file = box.host("/data/oled.key")  # the operator's copy
        os.chmod(key_file, 0o600)
        for verb in (("set", "sleep=9", "--box", BOX_A), ("set", "vi=0", "--all"), ("led-test", "off", "--box", BOX_A),
                     ("get", "--box", BOX_A), ("discover",)):
            self.assertEqual(self.oledctl(*verb, "--key-file", key_file).returncode, 0, verb)
        self.wait_for_setting(box, "OLed_a_sleep_tim=9")
        self.wait_for_setting(box, "OLed_a_vi=0")

        with open(README) as f:
            script = re.search(r"```python\n(.*?)```", f.read(), re.S).group(1)
        run(*self.netns.exec_args(["python3", "-c", script.replace("10.0.0.5", BOX_A)]),
            cwd=os.path.dirname(key_file))
        self.wait_for_setting(box, "OLed_a_cpu=0")
        self.wait_for_setting(box, "OLed_a_sleep_tim=5")
        self.assertFalse([line for line in box.output() if "refused" in line])

    def test_a_flood_of_strangers_leaves_signed_queries_answered(self):
        box = self.serving_box(BOX_A, files=KEYED)
        key_file = box.host("/data/oled.key")
        # 100 forged senders asking for the settings: 20 kB a second of
        # queries that would take megabytes a second of replies.
        strangers = []
        for n in range(101, 201):
            self.netns.ip("addr", "add", "10.0.0.%d/24" % n, "dev", "eth0")
            strangers.append(self.netns.udp_socket("10.0.0.%d" % n))
            self.addCleanup(strangers[-1].close)
        done = threading.Event()

        def flood():  # evenly spread: long pauses would leave gaps a poll gets through
            sent, began = 0, time.monotonic()
            while not done.is_set():
                for _ in range(10):
                    strangers[sent % len(strangers)].sendto(b"replyoled", (BOX_A, 16124))
                    sent += 1
                time.sleep(max(0.0, began + sent * 9 / 20000 - time.monotonic()))

        flooder = threading.Thread(target=flood)
        flooder.start()
        try:
            time.sleep(1)
            unsigned = [self.oledctl("get", "--box", BOX_A, "--timeout", "1").returncode for _ in range(3)]
            signed_answered = [self.oledctl("get", "--box", BOX_A, "--timeout", "1", "--key-file", key_file).returncode
                               for _ in range(3)]
        finally:
            done.set()
            flooder.join()
        self.assertLess(unsigned.count(0), 3)  # the flood has the box's budget
        self.assertEqual(signed_answered, [0, 0, 0])

    def test_the_box_counts_what_it_refused_and_prometheus_reads_it(self):
        box = self.serving_box(BOX_A, files=KEYED)
        good = signed("cpu=0", 50, BOX_A)
        self.send(good, BOX_A)
        self.wait_for_setting(box, "OLed_a_cpu=0")
        sent = {"not_signed": 5, "old_counter": 3, "wrong_mac": 4}
        for n in range(5):
            self.refused(box, BOX_A, "vi=%d" % (n % 2), "not signed")
        for _ in range(3):
            self.refused(box, BOX_A, good, "counter 50 not above the last accepted")
        for n in range(4):
            self.refused(box, BOX_A, signed("vi=0", 60 + n, BOX_B), "wrong MAC")
        stats = self.oledctl("get", "--stats", "--box", BOX_A)
        self.assertEqual(stats.returncode, 0, stats.stderr)
        for reason, count in sent.items():
            self.assertIn("\ndatagrams_refused_%s=%d\n" % (reason, count), stats.stdout)

        if os.environ.get("OLEDD_NO_SERVE"):
            return  # oledctl serve runs in an uninstrumented HTTP library under ThreadSanitizer
        token = os.path.join(box.out, "token")
        with open(token, "w") as f:
            f.write("scrape-token-0123456789")
        serve = subprocess.Popen(self.netns.exec_args([os.path.join(BIN_DIR, "oledctl"), "serve", "--token-file",
                                                       token, "--timeout", "1"]), stdout=subprocess.DEVNULL)
        self.addCleanup(serve.wait)
        self.addCleanup(serve.kill)

        def scrape():
            request = urllib.request.Request("http://127.0.0.1:16180/probe?target=" + BOX_A,
                                             headers={"Authorization": "Bearer scrape-token-0123456789"})
            with self.netns.entered(), urllib.request.urlopen(request, timeout=5) as answer:
                return answer.read().decode()

        exposition = eventually(scrape, 10, "a scrape of /probe")
        for reason, count in sent.items():
            self.assertIn('oled_box_datagrams_refused_total{reason="%s"} %d\n' % (reason, count), exposition)
        self.assertIn("oled_box_start_time_seconds ", exposition)
        self.assertIn('oled_box_saves_total{file="counter"} 1\n', exposition)

    def test_oledctl_set_reads_the_box_back(self):
        box = self.serving_box(BOX_A, files=dict(KEYED, **{"/version/hardware_info": '{"board":"BRD25"}'}))
        key = ("--key-file", box.host("/data/oled.key"))
        unsigned = self.oledctl("set", "cpu=0", "--box", BOX_A)
        self.assertEqual((unsigned.returncode, unsigned.stdout.splitlines()[1:]),
                         (3, ["10.0.0.5: cpu=0 refused (not signed)"]))
        taken = self.oledctl("set", "cpu=0", "test=0", "--box", BOX_A, *key)
        self.assertEqual((taken.returncode, taken.stdout.splitlines()[1]), (0, "10.0.0.5: cpu=0 taken"))
        # The small panel's supply is 4_2 on this board: its ground pin is refused.
        swapped = self.oledctl("set", "vcc=4_3", "--box", BOX_A, *key)
        self.assertEqual((swapped.returncode, swapped.stdout.splitlines()[1:]),
                         (3, ["10.0.0.5: vcc=4_3 refused (the box holds 4_2)"]))
        began = time.monotonic()
        absent = self.oledctl("set", "cpu=1", "--box", "10.0.0.9", "--timeout", "1", *key)
        self.assertEqual(absent.returncode, 1)
        self.assertIn("no answer from 10.0.0.9", absent.stderr)
        self.assertLess(time.monotonic() - began, 3)

    def test_a_signed_change_is_on_flash_before_it_takes_effect(self):
        box = self.box(netns=self.station(BOX_A), files=KEYED)
        trace = os.path.join(box.out, "calls")
        # Killing strace would leave the box running, detached.
        self.addCleanup(run, "pkill", "-KILL", "-f", box.root, check=False)
        self.started(box, BOX_A, wrapper=["strace", "-f", "-qq", "-y", "--seccomp-bpf", "-o", trace,
                                          "-e", "trace=write,fsync,rename,sendto"])
        start = os.path.getsize(trace)
        self.send(signed("cpu=0|replyoled", 3, BOX_A), BOX_A)
        self.sock.recv(65536)
        self.wait_for_setting(box, "OLed_a_cpu=0")
        with open(trace) as f:
            f.seek(start)
            calls = f.read().splitlines()

        def first(pattern):
            found = [i for i, call in enumerate(calls) if re.search(pattern, call)]
            self.assertTrue(found, "%s in:\n%s" % (pattern, "\n".join(calls[-40:])))
            return found[0]

        counter_synced = first(r"fsync\(\d+<[^>]*/data/oled\.counter\.tmp>")
        counter_renamed = first(r'rename\("[^"]*/data/oled\.counter\.tmp"')
        folder_synced = first(r"fsync\(\d+<[^>]*/data>\)")
        settings_written = first(r"write\(\d+<[^>]*/data/oled\.ini")
        replied = first(r"sendto\(")
        self.assertLess(counter_synced, counter_renamed)
        self.assertLess(counter_renamed, folder_synced)
        self.assertLess(folder_synced, min(settings_written, replied))


if __name__ == "__main__":
    main()
