#!/usr/bin/env python3
"""Renders the reference work in Gizmol and in the peer programs that are installed, in paired runs.

The work: VOICES voices, voice i a sine into a one-pole low-pass at 1000 Hz into a gain of 1/VOICES, all
summed into one stereo output, SECONDS of audio at 44100 Hz, rendered as fast as the program can without
a sound device. It is rendered three ways, one after the other:

  flat        voice i at 220 + i Hz, every module in the top patch
  grouped     the same, each voice in a group (Gizmol), an abstraction (Pd), a synth (scsynth)
  polyphonic  voice i holds note 24 + i (at most 100 voices): Gizmol's polyphony adapters fed by Note
              Creators in the layout; Pd's clone of one voice abstraction (the instance number picks
              the note); one synth per voice in scsynth; one instrument instance per voice in Csound

Each program runs as a whole process (start-up and loading included):

  Gizmol    bench/gizmol_offline_bench on the reference layout it writes (block 256)
  Pd        pd -nogui -nosound -batch on a generated patch (osc~ -> lop~ -> *~ -> dac~; Pd's block is 64)
  scsynth   scsynth -N on a generated score and synth definition (SinOsc -> OnePole -> * -> Out; block 256)
  Csound    csound -n on a generated orchestra and score (oscili -> tone -> outs; ksmps 256)

A peer that is not installed is left out. The programs run in turn, round after round, and the script
prints each one's median wall and CPU time and the median of the round-by-round ratios Gizmol / peer, so
that a drift in the machine's speed touches both sides of a ratio alike. Nothing is checked.
"""

import argparse
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SAMPLE_RATE = 44100
CUTOFF_HZ = 1000.0


def voice_frequency(i, work="flat"):
    if work == "polyphonic":
        return 440.0 * 2.0 ** ((24 + i - 69) / 12.0)
    return 220.0 + i


# ---------------------------------------------------------------------------
# Pd


def write_pd_abstractions(folder):
    """The voice as an abstraction (frequency $1, gain $2) and as a clone instance (note 24 + $1, gain $2)."""
    with open(os.path.join(folder, "gizmolvoice.pd"), "w") as f:
        f.write("#N canvas 0 0 300 200 12;\n#X obj 10 10 osc~ $1;\n#X obj 10 40 lop~ %g;\n#X obj 10 70 *~ $2;\n"
                "#X obj 10 100 outlet~;\n#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 2 0 3 0;\n"
                % CUTOFF_HZ)
    with open(os.path.join(folder, "gizmolpolyvoice.pd"), "w") as f:
        f.write("#N canvas 0 0 300 200 12;\n#X obj 10 10 loadbang;\n#X obj 10 40 f $1;\n#X obj 10 70 + 24;\n"
                "#X obj 10 100 mtof;\n#X obj 10 130 osc~;\n#X obj 10 160 lop~ %g;\n#X obj 10 190 *~ $2;\n"
                "#X obj 10 220 outlet~;\n#X connect 0 0 1 0;\n#X connect 1 0 2 0;\n#X connect 2 0 3 0;\n"
                "#X connect 3 0 4 0;\n#X connect 4 0 5 0;\n#X connect 5 0 6 0;\n#X connect 6 0 7 0;\n" % CUTOFF_HZ)


def write_pd_patch(path, voices, seconds, work="flat"):
    lines = ["#N canvas 0 0 600 400 12;"]
    connects = []
    index = 0
    gain = 1.0 / voices
    outs = []
    if work == "polyphonic":
        write_pd_abstractions(os.path.dirname(path))
        lines.append("#X obj 10 10 clone gizmolpolyvoice %d %.9g;" % (voices, gain))
        outs.append(index)
        index += 1
    for i in range(voices if work != "polyphonic" else 0):
        if work == "grouped":
            if i == 0:
                write_pd_abstractions(os.path.dirname(path))
            lines.append("#X obj 10 10 gizmolvoice %g %.9g;" % (voice_frequency(i), gain))
            outs.append(index)
            index += 1
            continue
        lines.append("#X obj 10 10 osc~ %g;" % voice_frequency(i))
        lines.append("#X obj 10 40 lop~ %g;" % CUTOFF_HZ)
        lines.append("#X obj 10 70 *~ %.9g;" % gain)
        connects.append((index, 0, index + 1, 0))
        connects.append((index + 1, 0, index + 2, 0))
        outs.append(index + 2)
        index += 3
    dac = index
    lines.append("#X obj 10 100 dac~;")
    loadbang = dac + 1
    lines.append("#X obj 10 130 loadbang;")
    lines.append("#X msg 10 160 \\; pd dsp 1;")
    lines.append("#X obj 10 190 delay %d;" % int(round(seconds * 1000)))
    lines.append("#X msg 10 220 \\; pd quit;")
    for out in outs:
        connects.append((out, 0, dac, 0))
        connects.append((out, 0, dac, 1))
    connects.append((loadbang, 0, loadbang + 1, 0))
    connects.append((loadbang, 0, loadbang + 2, 0))
    connects.append((loadbang + 2, 0, loadbang + 3, 0))
    lines += ["#X connect %d %d %d %d;" % c for c in connects]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------
# scsynth: a synth definition file (version 2) and an OSC score, both written here


def pstring(text):
    data = text.encode("ascii")
    return struct.pack(">B", len(data)) + data


def synth_definition(name, coefficient):
    constants = [0.0, coefficient]
    parameters = [("freq", 220.0), ("amp", 0.01)]
    # (class, rate, inputs [(ugen, output) or (-1, constant index)], outputs' rates, special index)
    audio, control = 2, 1
    ugens = [
        ("Control", control, [], [control, control], 0),
        ("SinOsc", audio, [(0, 0), (-1, 0)], [audio], 0),
        ("OnePole", audio, [(1, 0), (-1, 1)], [audio], 0),
        ("BinaryOpUGen", audio, [(2, 0), (0, 1)], [audio], 2),  # multiply
        ("Out", audio, [(-1, 0), (3, 0), (3, 0)], [], 0),
    ]
    body = pstring(name)
    body += struct.pack(">i", len(constants)) + b"".join(struct.pack(">f", c) for c in constants)
    body += struct.pack(">i", len(parameters)) + b"".join(struct.pack(">f", v) for _, v in parameters)
    body += struct.pack(">i", len(parameters))
    for index, (pname, _) in enumerate(parameters):
        body += pstring(pname) + struct.pack(">i", index)
    body += struct.pack(">i", len(ugens))
    for cls, rate, inputs, outputs, special in ugens:
        body += pstring(cls) + struct.pack(">biih", rate, len(inputs), len(outputs), special)
        for ugen, which in inputs:
            body += struct.pack(">ii", ugen, which)
        for out_rate in outputs:
            body += struct.pack(">b", out_rate)
    body += struct.pack(">h", 0)  # no variants
    return b"SCgf" + struct.pack(">ih", 2, 1) + body


def osc_pad(data):
    return data + b"\0" * (4 - len(data) % 4)


def osc_string(text):
    return osc_pad(text.encode("ascii"))


def osc_message(address, *arguments):
    tags = ","
    payload = b""
    for a in arguments:
        if isinstance(a, bytes):
            tags += "b"
            payload += struct.pack(">i", len(a)) + a + b"\0" * ((4 - len(a) % 4) % 4)
        elif isinstance(a, str):
            tags += "s"
            payload += osc_string(a)
        elif isinstance(a, float):
            tags += "f"
            payload += struct.pack(">f", a)
        else:
            tags += "i"
            payload += struct.pack(">i", a)
    return osc_string(address) + osc_string(tags) + payload


def osc_bundle(seconds, messages):
    whole = int(seconds)
    fraction = int((seconds - whole) * 4294967296.0)
    data = osc_string("#bundle") + struct.pack(">II", whole, fraction)
    for m in messages:
        data += struct.pack(">i", len(m)) + m
    return data


def write_sc_score(path, voices, seconds, work="flat"):
    coefficient = 1.0 - 2.0 * math.pi * CUTOFF_HZ / SAMPLE_RATE
    definition = synth_definition("gizmolReferenceVoice", coefficient)
    start = [osc_message("/d_recv", definition)]
    for i in range(voices):
        start.append(osc_message("/s_new", "gizmolReferenceVoice", 1000 + i, 1, 0, "freq",
                                 float(voice_frequency(i, work)), "amp", float(1.0 / voices)))
    bundles = [osc_bundle(0.0, start), osc_bundle(float(seconds), [osc_message("/c_set", 0, 0.0)])]
    with open(path, "wb") as f:
        for b in bundles:
            f.write(struct.pack(">i", len(b)) + b)


# ---------------------------------------------------------------------------
# Csound


def write_csd(path, voices, seconds, block, work="flat"):
    score = "\n".join("i 1 0 %g %g %.9g" % (seconds, voice_frequency(i, work), 1.0 / voices) for i in range(voices))
    text = """<CsoundSynthesizer>
<CsOptions>
-n -d -m0
</CsOptions>
<CsInstruments>
sr = %d
ksmps = %d
nchnls = 2
0dbfs = 1
instr 1
  a1 oscili p5, p4
  a2 tone a1, %g
  outs a2, a2
endin
</CsInstruments>
<CsScore>
%s
e
</CsScore>
</CsoundSynthesizer>
""" % (SAMPLE_RATE, block, CUTOFF_HZ, score)
    with open(path, "w") as f:
        f.write(text)


# ---------------------------------------------------------------------------
# Running


def run_once(command):
    """Wall seconds and CPU seconds (user + system) of one whole run; exits on failure."""
    # The diagnostic lines go to a file: a pipe nobody reads before the end could fill and stall the run.
    with tempfile.TemporaryFile() as diagnostics:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=diagnostics)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        diagnostics.seek(0)
        errors = diagnostics.read().decode(errors="replace")
    if process.returncode != 0:
        sys.exit("%s failed (status %d):\n%s" % (" ".join(command), process.returncode, errors[-2000:]))
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--gizmol", required=True, help="path of gizmol_offline_bench")
    parser.add_argument("--voices", type=int, default=100)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--block", type=int, default=256, help="block of Gizmol, scsynth and Csound")
    arguments = parser.parse_args()
    voices, seconds, block = arguments.voices, arguments.seconds, arguments.block

    missing = [name for name, tool in (("Pd", "pd"), ("scsynth", "scsynth"), ("Csound", "csound"))
               if not shutil.which(tool)]
    works = (("flat", "--write-reference", voices), ("grouped", "--write-reference-grouped", voices),
             ("polyphonic", "--write-reference-poly", min(voices, 100)))
    for work_name, write_option, work_voices in works:
        run_work(arguments, work_name, write_option, work_voices, seconds, block)
    if missing:
        print("not installed: %s" % ", ".join(missing))


def run_work(arguments, work_name, write_option, voices, seconds, block):
    """One work in every program installed, in paired rounds; prints its table."""
    work = tempfile.mkdtemp(prefix="gizmol-peers-")
    try:
        layout = os.path.join(work, "reference.gizmol")
        subprocess.run([arguments.gizmol, write_option, str(voices), "--rate", str(SAMPLE_RATE), "--block",
                        str(block), layout], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        programs = [("Gizmol", [arguments.gizmol, "--seconds", "%g" % seconds, "--rate", str(SAMPLE_RATE),
                                "--block", str(block), layout])]
        if shutil.which("pd"):
            patch = os.path.join(work, "reference.pd")
            write_pd_patch(patch, voices, seconds, work_name)
            programs.append(("Pd", ["pd", "-nogui", "-nosound", "-nomidi", "-noprefs", "-batch", "-r",
                                    str(SAMPLE_RATE), "-path", work, "-open", patch]))
        if shutil.which("scsynth"):
            score = os.path.join(work, "reference.osc")
            write_sc_score(score, voices, seconds, work_name)
            programs.append(("scsynth", ["scsynth", "-N", score, "_", os.path.join(work, "sc-out.aiff"),
                                         str(SAMPLE_RATE), "AIFF", "float", "-o", "2", "-z", str(block), "-n",
                                         str(max(1024, 2 * voices)), "-m", "65536"]))
        if shutil.which("csound"):
            csd = os.path.join(work, "reference.csd")
            write_csd(csd, voices, seconds, block, work_name)
            programs.append(("Csound", ["csound", csd]))

        walls = {name: [] for name, _ in programs}
        cpus = {name: [] for name, _ in programs}
        ratios = {name: [] for name, _ in programs[1:]}
        run_once(programs[0][1])  # warm the caches once
        for _ in range(arguments.rounds):
            for name, command in programs:
                wall, cpu = run_once(command)
                walls[name].append(wall)
                cpus[name].append(cpu)
            for name in ratios:
                ratios[name].append(walls["Gizmol"][-1] / walls[name][-1])

        print("%s: %d voices, %g s of audio at %d Hz, %d paired rounds (whole processes, medians)" %
              (work_name, voices, seconds, SAMPLE_RATE, arguments.rounds))
        print("  %-8s %9s %9s %18s" % ("program", "wall s", "cpu s", "Gizmol/program"))
        for name, _ in programs:
            ratio = "%.2f (%.2f-%.2f)" % (statistics.median(ratios[name]), min(ratios[name]),
                                         max(ratios[name])) if name in ratios else ""
            print("  %-8s %9.3f %9.3f %18s" % (name, statistics.median(walls[name]), statistics.median(cpus[name]),
                                               ratio))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
