#!/usr/bin/python3
"""Checks a trace the program wrote with --trace against the log it saved.

    trace_check.py TRACE SAVED_LOG [--then LINE]... [--open-at-least N] [--cut]

The trace must parse as JSON in the Trace Event Format's array form, or with
--cut, as a file the process was killed while writing: that form without its
closing bracket, ending after a whole event; its complete events
(handlers, runs of routines, their states) must nest properly on the one
track: any two either apart or one inside the other, a state right inside its
run, each at the depth the spans around it give;
each "TimerN Entered" line must lie inside a span of TimerNTimer, one line per
span. Its log events must be the saved log's lines, stamps included, in order,
followed by the lines given with --then. With --open-at-least, at least N
spans must be marked as still on the stack at the end. Prints a summary line;
exits 1 with the reason on the first fault.
"""
import argparse
import json
import sys

SLACK = 0.002  # microseconds: stamps are printed to the nanosecond


def fail(message):
    print(f"trace_check: {message}")
    sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("trace")
    parser.add_argument("saved_log")
    parser.add_argument("--then", action="append", default=[])
    parser.add_argument("--open-at-least", type=int, default=0)
    parser.add_argument("--cut", action="store_true")
    options = parser.parse_args()

    try:
        with open(options.trace, encoding="utf-8") as file:
            text = file.read()
        if options.cut:
            if text.rstrip().endswith("]"):
                fail(f"{options.trace} is whole, not cut")
            text += "]"
        events = json.loads(text)
    except (OSError, ValueError) as error:
        fail(f"{options.trace} is no JSON document: {error}")
    if not isinstance(events, list):
        fail("not the array form")

    spans = [e for e in events if e.get("ph") == "X"]
    for span in spans:
        if span["dur"] < 0:
            fail(f"span {span['name']} ends before it begins")
    # Outer first among spans that begin together; among those that also end
    # together, the lower on the stack, and a run before its state.
    spans.sort(key=lambda e: (e["ts"], -e["dur"], e["args"]["depth"], e["cat"] == "state"))
    stack = []
    for span in spans:
        while stack and span["ts"] >= stack[-1]["ts"] + stack[-1]["dur"] - SLACK:
            stack.pop()
        if stack and span["ts"] + span["dur"] > stack[-1]["ts"] + stack[-1]["dur"] + SLACK:
            fail(f"{span['name']} at {span['ts']} overlaps {stack[-1]['name']} at {stack[-1]['ts']} without nesting")
        depth = span["args"]["depth"]
        if span["cat"] == "state":
            if not stack or stack[-1]["cat"] != "routine" or stack[-1]["args"]["depth"] != depth:
                fail(f"state {span['name']} at {span['ts']} lies in no run of a routine at its depth")
        elif depth != 1 + sum(1 for s in stack if s["cat"] != "state"):
            around = sum(1 for s in stack if s["cat"] != "state")
            fail(f"{span['name']} at {span['ts']} has depth {depth} inside {around} spans")
        stack.append(span)

    lines = [e for e in events if e.get("ph") == "i" and e.get("cat") == "log"]
    with open(options.saved_log, encoding="utf-8", newline="") as file:
        saved = file.read().split("\r\n")[:-1]
    traced = [e["args"]["line"] for e in lines]
    if traced[: len(saved)] != saved:
        for i, (a, b) in enumerate(zip(traced, saved)):
            if a != b:
                fail(f"log line {i + 1}: traced '{a}', saved '{b}'")
        fail(f"the trace holds {len(traced)} log lines, the saved log {len(saved)}")
    rest = [line[9:] for line in traced[len(saved):]]
    if rest != options.then:
        fail(f"after the saved lines the trace holds {rest}, want {options.then}")

    for timer in ("Timer1", "Timer2"):
        handlers = [s for s in spans if s["name"] == timer + "Timer"]
        entered = [e for e in lines if e["name"] == timer + " Entered"]
        if len(handlers) != len(entered):
            fail(f"{len(handlers)} spans of {timer}Timer, {len(entered)} lines '{timer} Entered'")
        for line, handler in zip(entered, handlers):
            if not handler["ts"] - SLACK <= line["ts"] <= handler["ts"] + handler["dur"] + SLACK:
                fail(f"'{timer} Entered' at {line['ts']} lies outside its handler at {handler['ts']}")

    still_open = sum(1 for s in spans if s.get("args", {}).get("on the stack at the end"))
    if still_open < options.open_at_least:
        fail(f"{still_open} spans on the stack at the end, want at least {options.open_at_least}")
    print(f"trace_check: {len(spans)} spans nested, {len(lines)} log lines as saved"
          f"{' and ' + str(len(rest)) + ' after' if rest else ''}, {still_open} on the stack at the end")


if __name__ == "__main__":
    main()
