#!/usr/bin/env python3
"""The fault campaign over a default install of the real SETUP.EXE.

A counting run of the sample medium (nothing fails) lists every platform call of the
kinds the fault library redirects, in order; then each of them is failed in a run of its
own, spread over lanes that run side by side, each lane a Wine prefix and an Xvfb of its
own. faultlane.exe drives and judges the runs; this script makes the medium and the
lanes, hands out the calls, and reports one line a kind and the summary line.

  campaign.py run --wine WINE --tree WINDOWS-TREE --native NATIVE-TREE --source ROOT
                  --work FOLDER [--lanes N]
  campaign.py cleanup --work FOLDER

Whatever a campaign leaves behind when it is killed (servers, displays, prefixes) is
removed by the next one and by `cleanup`, from what FOLDER records.
"""

import argparse
import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

MINIMUM_CALLS = 200        # a default install makes more; fewer means the count is broken
LANE_BOUND = 40 * 60       # seconds for all runs of one lane
SETUP_BOUND = 120          # seconds for one Wine set-up step


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def log(text):
    print(text, flush=True)


# -- leftovers -----------------------------------------------------------------------

def pid_file(work):
    return os.path.join(work, "displays.pid")


def server_folder(prefix):
    """The folder of the prefix's Wine server socket (see cx_wine_server_folder in
    scripts/wine-env.sh), or None."""
    try:
        with open(os.path.join(prefix, "wineserver")) as named:
            name = named.read()
    except OSError:
        return None
    if not re.fullmatch(r"wine-[A-Za-z0-9]{6}", name):
        return None
    return os.path.join(os.environ.get("TMPDIR") or "/tmp", name)


def cleanup(work, remove=True):
    """Ends the Wine servers and displays a campaign in `work` started, and removes it
    with the servers' socket folders, which outlive them."""
    if not os.path.isdir(work):
        return
    for name in sorted(os.listdir(work)):
        prefix = os.path.join(work, name, "prefix")
        if name.startswith("lane-") and os.path.isdir(prefix):
            env = dict(os.environ, WINEPREFIX=prefix)
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=SETUP_BOUND, check=False)
            folder = server_folder(prefix)
            if folder:
                shutil.rmtree(folder, ignore_errors=True)
    if os.path.exists(pid_file(work)):
        with open(pid_file(work)) as pids:
            for line in pids:
                pid = int(line)
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                        if not os.path.basename(cmdline.read().split(b"\0")[0]).startswith(b"Xvfb"):
                            continue  # the id was given to another program since
                    os.kill(pid, signal.SIGTERM)
                except (OSError, ValueError):
                    pass
        os.remove(pid_file(work))
    if remove:
        shutil.rmtree(work, ignore_errors=True)


# -- the medium and the lanes --------------------------------------------------------

def make_medium(args, work):
    """The sample medium with the tree's stand-in main program, made as scripts/build does."""
    product = os.path.join(work, "product")
    shutil.copytree(os.path.join(args.source, "sample", "product"), product)
    shutil.copy(os.path.join(args.tree, "tests", "standins", "corvex32.exe"),
                os.path.join(product, "CORVEX32.EXE"))
    medium = os.path.join(work, "medium")
    subprocess.run([os.path.join(args.source, "scripts", "make-medium"), "--build", args.tree,
                    "--cxzip", os.path.join(args.native, "tools", "cxzip", "cxzip"), product,
                    os.path.join(args.source, "sample", "docs"), medium],
                   check=True, stdout=subprocess.DEVNULL)
    return medium


class Lane:
    def __init__(self, args, work, number, medium):
        self.args = args
        self.folder = os.path.join(work, f"lane-{number}")
        self.prefix = os.path.join(self.folder, "prefix")
        self.medium = os.path.join(self.folder, "medium")
        self.runs = os.path.join(self.folder, "runs")
        os.makedirs(self.runs)
        shutil.copytree(medium, self.medium)  # stamps kept: the docs must match SETUP.EXE's
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                        WINEARCH="win64" if args.bits == 64 else "win32")
        self.error = None

    def start_display(self, work):
        read, write = os.pipe()
        display = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                    "-nolisten", "tcp"], pass_fds=(write,),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with open(pid_file(work), "a") as pids:
            pids.write(f"{display.pid}\n")
        with os.fdopen(read) as answer:
            self.env["DISPLAY"] = ":" + answer.readline().strip()

    def wine(self, *arguments, wait=True):
        command = [self.args.wine, *arguments]
        if not wait:
            return subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=SETUP_BOUND, check=False)

    def server(self, *arguments):
        subprocess.run(["wineserver", *arguments], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=SETUP_BOUND, check=False)

    def make_prefix(self):
        """A fresh prefix with the settings of scripts/wine-env.sh, its server kept up."""
        try:
            self.wine("wineboot", "-i")
            self.server("-w")
            self.wine("reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD",
                      "/d", "0", "/f")
            self.wine("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N",
                      "/f")
            self.server("-w")
            self.server("-p")
            self.wine("wineboot")
        except (OSError, subprocess.SubprocessError) as error:
            self.error = f"its prefix could not be made: {error}"

    def run(self, plan, results):
        """Runs faultlane.exe over `plan` ((index, name, call) rows); returns its exit code."""
        plan_file = os.path.join(self.folder, "plan.txt")
        with open(plan_file, "w") as out:
            for index, name, call in plan:
                out.write(f"{index}\t{name}\t{call}\n")
        tree = self.args.tree
        command = [self.args.wine, os.path.join(tree, "tests", "faults", "faultlane.exe"), winpath(self.medium),
                   winpath(os.path.join(tree, "tests", "faults", "cxfault.dll")),
                   winpath(os.path.join(tree, "shlstub", "CXSHLSTB.DLL")), winpath(self.runs),
                   winpath(plan_file), winpath(results)]
        with open(os.path.join(self.folder, "lane.out"), "ab") as out:
            try:
                return subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT, timeout=LANE_BOUND, check=False).returncode
            except subprocess.TimeoutExpired:
                return "timed out"

    def stop(self):
        self.server("-k")


def read_results(path):
    rows = {}
    if os.path.exists(path):
        with open(path, encoding="cp1252") as results:
            for line in results:
                fields = line.rstrip("\n").split("\t")
                if len(fields) >= 5:
                    rows[fields[0]] = {"name": fields[1], "call": fields[2], "verdict": fields[3],
                                       "detail": fields[4], "boxes": fields[5] if len(fields) > 5 else ""}
    return rows


def read_calls(path):
    """The counting run's calls in order: (index, name, call, kind)."""
    calls = []
    with open(path, encoding="cp1252") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "call" and len(fields) == 5:
                calls.append((fields[1], fields[3], fields[4], fields[2]))
    return calls


def run_campaign(args):
    work = os.path.abspath(args.work)
    cleanup(work)
    os.makedirs(work)
    started = time.monotonic()
    lanes = []
    try:
        medium = make_medium(args, work)
        lanes = [Lane(args, work, number, medium) for number in range(args.lanes)]
        for lane in lanes:
            lane.start_display(work)
        makers = [threading.Thread(target=lane.make_prefix) for lane in lanes]
        for maker in makers:
            maker.start()
        for maker in makers:
            maker.join()
        for number, lane in enumerate(lanes):
            if lane.error:
                log(f"lane {number}: {lane.error}")
                return 1
        log(f"{len(lanes)} lanes ready after {time.monotonic() - started:.0f} s")

        counting = os.path.join(work, "counting.txt")
        lanes[0].run([("0", "-", "0")], counting)
        with open(os.path.join(lanes[0].folder, "lane.out"), encoding="cp1252", errors="replace") as out:
            sys.stdout.write(out.read())
        result = read_results(counting).get("0")
        if result is None or result["verdict"] != "handled":
            log(f"The counting run did not install: {result and result['detail']}; boxes: "
                f"{result and result['boxes']}")
            return 1
        calls = read_calls(os.path.join(lanes[0].runs, "run-0.log"))
        log(f"the counting run made {len(calls)} calls of the kinds failed here")
        if len(calls) < MINIMUM_CALLS:
            log(f"fewer than {MINIMUM_CALLS} calls: the counting is broken")
            return 1

        plans = [[] for _ in lanes]
        for position, (index, name, call, _kind) in enumerate(calls):
            plans[position % len(lanes)].append((index, name, call))
        outcomes = {}
        codes = [None] * len(lanes)

        def run_lane(number):
            results = os.path.join(lanes[number].folder, "results.txt")
            codes[number] = lanes[number].run(plans[number], results)
            outcomes.update(read_results(results))

        runners = [threading.Thread(target=run_lane, args=(number,)) for number in range(len(lanes))]
        for runner in runners:
            runner.start()
        for runner in runners:
            runner.join()
        for number, code in enumerate(codes):
            if code != 0:
                log(f"lane {number} ended with {code}")
        return report(calls, outcomes, time.monotonic() - started)
    finally:
        for lane in lanes:
            lane.stop()
        cleanup(work, remove=not args.keep)


def report(calls, outcomes, seconds):
    per_kind = collections.OrderedDict()
    failures = []
    for index, name, call, kind in calls:
        counts = per_kind.setdefault(kind, [0, 0, 0])
        counts[0] += 1
        outcome = outcomes.get(index)
        if outcome is None:
            failures.append((index, name, call, kind, "no result: its lane ended early", ""))
            continue
        counts[1] += 1
        if outcome["verdict"] == "handled":
            counts[2] += 1
        else:
            failures.append((index, name, call, kind, outcome["detail"], outcome["boxes"]))
    for kind, (count, failed, handled) in per_kind.items():
        log(f"  {kind:<11} {count:4} calls, {failed:4} failed in turn, {handled:4} handled")
    for index, name, call, kind, detail, boxes in failures:
        log(f"NOT HANDLED: call {index}, {name} #{call} ({kind}): {detail}")
        if boxes:
            log(f"    boxes: {boxes}")
    tried = sum(counts[1] for counts in per_kind.values())
    handled = sum(counts[2] for counts in per_kind.values())
    log(f"({seconds:.0f} s)")
    log(f"fault campaign: {tried} calls failed in turn, {handled} handled, {len(calls) - handled} failed")
    return 0 if handled == len(calls) else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["run", "cleanup"])
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--bits", type=int, default=32)
    parser.add_argument("--tree")
    parser.add_argument("--native")
    parser.add_argument("--source")
    parser.add_argument("--lanes", type=int, default=4)
    parser.add_argument("--keep", action="store_true", help="leave the lanes' folders for a look")
    args = parser.parse_args()
    if args.action == "cleanup":
        cleanup(os.path.abspath(args.work))
        return 0
    # A kill by CTest's time-out or by hand still ends the lanes through the finally above.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(2))
    signal.signal(signal.SIGINT, lambda *_: sys.exit(2))
    return run_campaign(args)


if __name__ == "__main__":
    sys.exit(main())
