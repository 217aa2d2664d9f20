#!/usr/bin/env python3
"""Renders the reference work in Gizmol and in the peer programs that are installed, in paired runs.

The work: VOICES voices, voice i a sine into a one-pole low-pass into a gain of 1/VOICES, all summed into
one stereo output (the same signal left and right), SECONDS of audio at 44100 Hz, rendered as fast as the
program can without a sound device and without waiting on real time. It is rendered three ways:

  flat        voice i at 220 + i Hz, every voice in one graph: the top patch (Gizmol, Pd), one synth
              holding every voice (scsynth), one instrument instance holding every voice (Csound)
  grouped     the same, each voice in a group (Gizmol), an abstraction (Pd), a synth of its own
              (scsynth), an instrument instance of its own started by the score (Csound)
  polyphonic  voice i sounds note 24 + i, 440 * 2^((24 + i - 69) / 12) Hz (at most 100 voices):
              Gizmol's polyphony adapters of 50 voice groups, fed held notes by Note Creators in the
              layout; Pd's clone of one voice abstraction (the instance number picks the note, through
              mtof); scsynth and Csound have no note handling of their own in a render, so there it is the
              grouped form at the notes' frequencies (a synth, an instrument instance per voice)

Every program runs the same filter: Gizmol's one-pole low-pass at 1000 Hz is y = (1 - p) x + p y[-1] with
p = (1 - 2 * 1000 / 44100)^2 = 0.9113; Pd's lop~ gets the cutoff that gives the same p (622 Hz, since its
coefficient is 2 pi f / sr), scsynth's OnePole gets p itself, Csound's tone gets the cutoff that gives the
same p (its pole is b - sqrt(b^2 - 1) with b = 2 - cos(2 pi f / sr), 650 Hz). The oscillators differ in
their tables: Gizmol and Pd read a 512-entry table with linear interpolation (Pd's osc~ is a cosine),
scsynth's SinOsc an 8192-entry one, Csound's oscili its 16384-entry default sine; the gain is a multiply
everywhere (Csound's oscillator runs at amplitude 1 and a multiply follows, as in the others). Csound
computes in double precision, the others in float. Blocks: Gizmol, scsynth and Csound 256 samples (the
block / ksmps), Pd 64 (its top-level block). Pd's clone sums its voices into one outlet, where the flat and
grouped patches feed dac~ every voice on each side.

Each program runs as a whole process, start-up and loading included, never waiting on real time:

  Gizmol    bench/gizmol_offline_bench on the reference layout it writes
  Pd        pd -nogui -nosound -nomidi -noprefs -batch on a generated patch (its loadbang starts DSP, a
            delay of SECONDS in logical time sends "pd quit")
  scsynth   scsynth -N (non-real-time) on a generated score and synth definition; it must write its
            output somewhere: /dev/null
  Csound    csound -n (no sound output) on a generated orchestra and score

--cpu N pins every program to CPU N (single-threaded or not, each runs on that CPU alone). A peer that is
not installed is left out. The programs run in turn, round after round (one warm-up run of each first);
the script prints each one's median wall and CPU time and the median of the round-by-round ratios
Gizmol / peer (wall), so that a drift in the machine's speed touches both sides of a ratio alike, then the
whole as a markdown table. Nothing is checked.

--check renders the three works for SECONDS (3 to 10 is enough) in every program to a sound file and
compares each peer's with Gizmol's: the RMS over a second, and the amplitude of every voice's frequency
over two seconds (Hann window: voices 1 Hz apart do not leak into each other), both ending a quarter
second before the end (Pd's tables miss the render's last samples): it prints the strongest and the
weakest voices and the largest difference of a voice's amplitude from Gizmol's, in dB. It measures no time. A peer whose sound differs by more than 1 % in RMS
or 0.1 dB in a voice is marked "DIFFERS" and the script ends with status 1.
"""

import argparse
import math
import os
import platform
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

SAMPLE_RATE = 44100
CUTOFF_HZ = 1000.0
WORKS = ("flat", "grouped", "polyphonic")


def voice_frequency(i, work):
    if work == "polyphonic":
        return 440.0 * 2.0 ** ((24 + i - 69) / 12.0)
    return 220.0 + i


def float32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def gizmol_pole():
    """The pole p of Gizmol's one-pole low-pass at CUTOFF_HZ, as it computes it (in float)."""
    root = 1.0 - CUTOFF_HZ / SAMPLE_RATE * 2.0
    return float32(float32(root * root))


def pd_cutoff():
    """lop~'s coefficient is 2 pi f / sr: the f whose coefficient is 1 - p."""
    return (1.0 - gizmol_pole()) * SAMPLE_RATE / (2.0 * math.pi)


def csound_cutoff():
    """tone's pole is b - sqrt(b^2 - 1), b = 2 - cos(2 pi f / sr): the f whose pole is p."""
    p = gizmol_pole()
    b = (1.0 + p * p) / (2.0 * p)
    return math.acos(2.0 - b) * SAMPLE_RATE / (2.0 * math.pi)


# ---------------------------------------------------------------------------
# Pd


class PdPatch:
    """A Pd patch written object by object; each object's index is its place in the file."""

    def __init__(self):
        self.lines = ["#N canvas 0 0 600 400 12;"]
        self.connects = []

    def add(self, kind, text):
        self.lines.append("#X %s 10 10 %s;" % (kind, text))
        return len(self.lines) - 2

    def obj(self, text):
        return self.add("obj", text)

    def msg(self, text):
        return self.add("msg", text)

    def connect(self, source, outlet, sink, inlet):
        self.connects.append("#X connect %d %d %d %d;" % (source, outlet, sink, inlet))

    def write(self, path):
        with open(path, "w") as f:
            f.write("\n".join(self.lines + self.connects) + "\n")


def write_pd_abstractions(folder):
    """The voice as an abstraction (frequency $1, gain $2) and as a clone instance (instance $1, gain $2).
    A patch file writes a creation argument as \\$1."""
    voice = PdPatch()
    osc = voice.obj("osc~ \\$1")
    lop = voice.obj("lop~ %.9g" % pd_cutoff())
    gain = voice.obj("*~ \\$2")
    out = voice.obj("outlet~")
    voice.connect(osc, 0, lop, 0)
    voice.connect(lop, 0, gain, 0)
    voice.connect(gain, 0, out, 0)
    voice.write(os.path.join(folder, "gizmolvoice.pd"))

    poly = PdPatch()
    load = poly.obj("loadbang")
    number = poly.obj("f \\$1")
    note = poly.obj("+ 24")
    mtof = poly.obj("mtof")
    osc = poly.obj("osc~")
    lop = poly.obj("lop~ %.9g" % pd_cutoff())
    gain = poly.obj("*~ \\$2")
    out = poly.obj("outlet~")
    for a, b in ((load, number), (number, note), (note, mtof), (mtof, osc), (osc, lop), (lop, gain), (gain, out)):
        poly.connect(a, 0, b, 0)
    poly.write(os.path.join(folder, "gizmolpolyvoice.pd"))


def write_pd_patch(path, voices, seconds, work, sound_file=None):
    """The work; with sound_file, both sides are kept in tables and written there before the end."""
    folder = os.path.dirname(path)
    write_pd_abstractions(folder)
    patch = PdPatch()
    gain = 1.0 / voices
    outs = []
    if work == "polyphonic":
        outs.append(patch.obj("clone gizmolpolyvoice %d %.9g" % (voices, gain)))
    for i in range(voices if work != "polyphonic" else 0):
        if work == "grouped":
            outs.append(patch.obj("gizmolvoice %.9g %.9g" % (voice_frequency(i, work), gain)))
            continue
        osc = patch.obj("osc~ %.9g" % voice_frequency(i, work))
        lop = patch.obj("lop~ %.9g" % pd_cutoff())
        mul = patch.obj("*~ %.9g" % gain)
        patch.connect(osc, 0, lop, 0)
        patch.connect(lop, 0, mul, 0)
        outs.append(mul)
    dac = patch.obj("dac~")
    for out in outs:
        patch.connect(out, 0, dac, 0)
        patch.connect(out, 0, dac, 1)
    load = patch.obj("loadbang")
    start = patch.obj("t b b")  # right first: DSP on, then the delay starts
    dsp = patch.msg("\\; pd dsp 1")
    delay = patch.obj("delay %.9g" % (seconds * 1000.0))
    end = patch.obj("t b b")  # right first: write the tables (when checking), then quit
    quit_message = patch.msg("\\; pd quit")
    patch.connect(load, 0, start, 0)
    patch.connect(start, 1, dsp, 0)
    patch.connect(start, 0, delay, 0)
    patch.connect(delay, 0, end, 0)
    patch.connect(end, 0, quit_message, 0)
    if sound_file:
        frames = int(round(seconds * SAMPLE_RATE))
        tables = []
        for side, name in enumerate(("gizmolLeft", "gizmolRight")):
            patch.obj("table %s %d" % (name, frames))
            record = patch.obj("tabwrite~ %s" % name)
            for out in outs:
                patch.connect(out, 0, record, 0)
            patch.connect(start, 0, record, 0)
            tables.append(name)
        write = patch.msg("write -wave -bytes 4 %s %s" % (sound_file, " ".join(tables)))
        filer = patch.obj("soundfiler")
        patch.connect(end, 1, write, 0)
        patch.connect(write, 0, filer, 0)
    patch.write(path)


# ---------------------------------------------------------------------------
# scsynth: a synth definition file (version 2) and an OSC score, both written here


def pstring(text):
    data = text.encode("ascii")
    return struct.pack(">B", len(data)) + data


AUDIO, CONTROL = 2, 1  # calculation rates of a unit generator


def synth_definition(name, constants, parameters, ugens):
    """One definition. ugens: (class, rate, inputs [(ugen, output) or (-1, constant index)], output rates,
    special index); parameters: [(name, value)]."""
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


def voice_definition():
    """One voice, frequency and gain as controls: SinOsc -> OnePole -> * -> Out on buses 0 and 1."""
    constants = [0.0, gizmol_pole()]
    ugens = [
        ("Control", CONTROL, [], [CONTROL, CONTROL], 0),
        ("SinOsc", AUDIO, [(0, 0), (-1, 0)], [AUDIO], 0),
        ("OnePole", AUDIO, [(1, 0), (-1, 1)], [AUDIO], 0),
        ("BinaryOpUGen", AUDIO, [(2, 0), (0, 1)], [AUDIO], 2),  # multiply
        ("Out", AUDIO, [(-1, 0), (3, 0), (3, 0)], [], 0),
    ]
    return synth_definition("gizmolVoice", constants, [("freq", 220.0), ("amp", 0.01)], ugens)


def all_voices_definition(voices, work):
    """Every voice in one synth, frequencies and gain as constants."""
    constants = [0.0, gizmol_pole(), 1.0 / voices] + [voice_frequency(i, work) for i in range(voices)]
    ugens = []
    for i in range(voices):
        osc = len(ugens)
        ugens.append(("SinOsc", AUDIO, [(-1, 3 + i), (-1, 0)], [AUDIO], 0))
        ugens.append(("OnePole", AUDIO, [(osc, 0), (-1, 1)], [AUDIO], 0))
        ugens.append(("BinaryOpUGen", AUDIO, [(osc + 1, 0), (-1, 2)], [AUDIO], 2))
        ugens.append(("Out", AUDIO, [(-1, 0), (osc + 2, 0), (osc + 2, 0)], [], 0))
    return synth_definition("gizmolAllVoices", constants, [], ugens)


def osc_string(text):
    data = text.encode("ascii")
    return data + b"\0" * (4 - len(data) % 4)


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


def write_sc_score(path, voices, seconds, work):
    if work == "flat":
        start = [osc_message("/d_recv", all_voices_definition(voices, work)),
                 osc_message("/s_new", "gizmolAllVoices", 1000, 1, 0)]
    else:
        start = [osc_message("/d_recv", voice_definition())]
        for i in range(voices):
            start.append(osc_message("/s_new", "gizmolVoice", 1000 + i, 1, 0, "freq",
                                     float(voice_frequency(i, work)), "amp", float(1.0 / voices)))
    bundles = [osc_bundle(0.0, start), osc_bundle(float(seconds), [osc_message("/c_set", 0, 0.0)])]
    with open(path, "wb") as f:
        for b in bundles:
            f.write(struct.pack(">i", len(b)) + b)


def sc_command(score, output, voices, block):
    return ["scsynth", "-N", score, "_", output, str(SAMPLE_RATE), "WAV", "float", "-o", "2", "-i", "0",
            "-z", str(block), "-n", str(max(1024, 2 * voices)), "-w", "1024", "-m", "65536"]


# ---------------------------------------------------------------------------
# Csound


def write_csd(path, voices, seconds, block, work, sound_file=None):
    options = "-o %s -W -f -d -m0" % sound_file if sound_file else "-n -d -m0"
    voice = "  a1 oscili 1, %s\n  a2 tone a1, %.9g\n  a3 = a2 * %s\n  outs a3, a3\n"
    if work == "flat":
        body = "".join(voice % ("%.9g" % voice_frequency(i, work), csound_cutoff(), "%.9g" % (1.0 / voices))
                       for i in range(voices))
        score = "i 1 0 %.9g" % seconds
    else:
        body = voice % ("p4", csound_cutoff(), "p5")
        score = "\n".join("i 1 0 %.9g %.9g %.9g" % (seconds, voice_frequency(i, work), 1.0 / voices)
                          for i in range(voices))
    text = """<CsoundSynthesizer>
<CsOptions>
%s
</CsOptions>
<CsInstruments>
sr = %d
ksmps = %d
nchnls = 2
0dbfs = 1
instr 1
%sendin
</CsInstruments>
<CsScore>
%s
e
</CsScore>
</CsoundSynthesizer>
""" % (options, SAMPLE_RATE, block, body, score)
    with open(path, "w") as f:
        f.write(text)


# ---------------------------------------------------------------------------
# Running


def run_once(command, cpu=None):
    """Wall seconds and CPU seconds (user + system) of one whole run; exits on failure."""
    # The diagnostic lines go to a file: a pipe nobody reads before the end could fill and stall the run.
    pin = (lambda: os.sched_setaffinity(0, {cpu})) if cpu is not None else None
    with tempfile.TemporaryFile() as diagnostics:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=diagnostics, stderr=diagnostics, stdin=subprocess.DEVNULL,
                                   preexec_fn=pin)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        diagnostics.seek(0)
        errors = diagnostics.read().decode(errors="replace")
    if process.returncode != 0:
        sys.exit("%s failed (status %d):\n%s" % (" ".join(command), process.returncode, errors[-2000:]))
    return wall, usage.ru_utime + usage.ru_stime


def prepare(arguments, folder, work, voices, seconds, checking):
    """The commands of every program installed for one work: [(name, command, sound file or None)]."""
    block = arguments.block
    option = {"flat": "--write-reference", "grouped": "--write-reference-grouped",
              "polyphonic": "--write-reference-poly"}[work]
    layout = os.path.join(folder, "reference.gizmol")
    subprocess.run([arguments.gizmol, option, str(voices), "--rate", str(SAMPLE_RATE), "--block", str(block),
                    layout], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sound = (lambda name: os.path.join(folder, name + ".wav")) if checking else (lambda name: None)
    gizmol = [arguments.gizmol, "--seconds", "%.9g" % seconds, "--rate", str(SAMPLE_RATE), "--block", str(block)]
    if checking:
        gizmol += ["--write-output", sound("gizmol")]
    programs = [("Gizmol", gizmol + [layout], sound("gizmol"))]
    if shutil.which("pd"):
        patch = os.path.join(folder, "reference.pd")
        write_pd_patch(patch, voices, seconds, work, sound("pd"))
        programs.append(("Pd", ["pd", "-nogui", "-nosound", "-nomidi", "-noprefs", "-batch", "-r",
                                str(SAMPLE_RATE), "-path", folder, "-open", patch], sound("pd")))
    if shutil.which("scsynth"):
        score = os.path.join(folder, "reference.osc")
        write_sc_score(score, voices, seconds, work)
        programs.append(("scsynth", sc_command(score, sound("scsynth") or "/dev/null", voices, block),
                         sound("scsynth")))
    if shutil.which("csound"):
        csd = os.path.join(folder, "reference.csd")
        write_csd(csd, voices, seconds, block, work, sound("csound"))
        programs.append(("Csound", ["csound", csd], sound("csound")))
    return programs


def work_voices(work, voices):
    return min(voices, 100) if work == "polyphonic" else voices


def time_work(arguments, work):
    """One work in every program installed, in paired rounds; prints its lines, returns its figures."""
    voices = work_voices(work, arguments.voices)
    folder = tempfile.mkdtemp(prefix="gizmol-peers-")
    try:
        programs = prepare(arguments, folder, work, voices, arguments.seconds, False)
        walls = {name: [] for name, _, _ in programs}
        cpus = {name: [] for name, _, _ in programs}
        ratios = {name: [] for name, _, _ in programs[1:]}
        for _, command, _ in programs:  # warm the caches once
            run_once(command, arguments.cpu)
        for _ in range(arguments.rounds):
            for name, command, _ in programs:
                wall, cpu = run_once(command, arguments.cpu)
                walls[name].append(wall)
                cpus[name].append(cpu)
            for name in ratios:
                ratios[name].append(walls["Gizmol"][-1] / walls[name][-1])
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    print("%s: %d voices, %g s of audio at %d Hz, %d paired rounds (whole processes, medians)" %
          (work, voices, arguments.seconds, SAMPLE_RATE, arguments.rounds))
    print("  %-8s %9s %9s %18s" % ("program", "wall s", "cpu s", "Gizmol/program"))
    figures = {}
    for name, _, _ in programs:
        wall, cpu = statistics.median(walls[name]), statistics.median(cpus[name])
        ratio = statistics.median(ratios[name]) if name in ratios else None
        figures[name] = (wall, ratio)
        text = "%.2f (%.2f-%.2f)" % (ratio, min(ratios[name]), max(ratios[name])) if name in ratios else ""
        print("  %-8s %9.3f %9.3f %18s" % (name, wall, cpu, text))
    sys.stdout.flush()
    return [name for name, _, _ in programs], figures


def version_line():
    parts = []
    for name, command in (("Pd", ["pd", "-version"]), ("scsynth", ["scsynth", "-v"]),
                          ("Csound", ["csound", "--version"])):
        if not shutil.which(command[0]):
            continue
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        words = result.stdout.decode(errors="replace").replace("--", "").split()
        number = next((w for w in words if w[:1].isdigit() or w.startswith("Pd-")), "?")
        parts.append("%s %s" % (name, number.replace("Pd-", "")))
    return ", ".join(parts)


def processor_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


# How a peer holds the voices where that is not what the work's name says; marked in the table.
NOTES = (
    ("a", "one synth holding every voice (scsynth), one instrument instance holding every voice (Csound)",
     (("scsynth", "flat"), ("Csound", "flat"))),
    ("b", "a synth per voice (scsynth), an instrument instance per voice started by the score (Csound)",
     (("scsynth", "grouped"), ("Csound", "grouped"))),
    ("c", "no note handling in a render: the grouped form at the notes' frequencies",
     (("scsynth", "polyphonic"), ("Csound", "polyphonic"))),
)


def print_table(arguments, names, results):
    print()
    versions = version_line()
    print("%s; %s; %d voices, %g s of audio at %d Hz; wall seconds of the whole process, median of %d paired "
          "rounds%s." % (
              processor_name(), "every program pinned to CPU %d" % arguments.cpu if arguments.cpu is not None
              else "not pinned", arguments.voices, arguments.seconds, SAMPLE_RATE, arguments.rounds,
              "; " + versions if versions else ""))
    print()
    header = "| work | Gizmol s |"
    rule = "|---|---:|"
    for name in names[1:]:
        header += " %s s | Gizmol/%s |" % (name, name)
        rule += "---:|---:|"
    print(header)
    print(rule)
    used = []
    for work in WORKS:
        figures = results[work]
        row = "| %s | %.2f |" % (work, figures["Gizmol"][0])
        for name in names[1:]:
            wall, ratio = figures[name]
            mark = next((letter for letter, _, cells in NOTES if (name, work) in cells), None)
            if mark and mark not in used:
                used.append(mark)
            row += " %.2f%s | %.2f |" % (wall, " (%s)" % mark if mark else "", ratio)
        print(row)
    if used:
        print()
        for letter, text, _ in NOTES:
            if letter in used:
                print("- (%s) %s." % (letter, text))


# ---------------------------------------------------------------------------
# Checking that the programs make the same sound


def read_wav(path):
    """The first channel of a WAV file (16, 24 or 32-bit integer or 32-bit float) as floats, and its rate."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s is not a WAV file" % path)
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        kind, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        chunk = data[position + 8:position + 8 + size]
        if kind == b"fmt " and len(chunk) >= 16:
            fmt = struct.unpack("<HHIIHH", chunk[:16])
            if fmt[0] == 0xFFFE and len(chunk) >= 26:
                fmt = (struct.unpack("<H", chunk[24:26])[0],) + fmt[1:]
        elif kind == b"data":
            samples = chunk
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError("%s has no format or no data" % path)
    code, channels, rate, _, frame_bytes, bits = fmt
    width = bits // 8
    if channels < 1 or frame_bytes != channels * width:
        raise ValueError("%s: unexpected frame layout" % path)
    frames = len(samples) // frame_bytes
    out = []
    for n in range(frames):
        piece = samples[n * frame_bytes:n * frame_bytes + width]
        if code == 3 and width == 4:
            out.append(struct.unpack("<f", piece)[0])
        elif code == 1 and width in (2, 3, 4):
            value = int.from_bytes(piece, "little", signed=True)
            out.append(value / float(1 << (8 * width - 1)))
        else:
            raise ValueError("%s: sample format %d with %d bits is not read here" % (path, code, bits))
    return out, rate


def voice_amplitudes(samples, frequencies, rate, seconds):
    """The amplitude of each frequency over the last `seconds` of the samples (Hann window)."""
    n = min(len(samples), int(seconds * rate))
    part = samples[len(samples) - n:]
    window = [0.5 - 0.5 * math.cos(2.0 * math.pi * k / n) for k in range(n)]
    shaped = [s * w for s, w in zip(part, window)]
    amplitudes = []
    for f in frequencies:
        coefficient = 2.0 * math.cos(2.0 * math.pi * f / rate)
        s1 = s2 = 0.0
        for x in shaped:
            s1, s2 = x + coefficient * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
        amplitudes.append(2.0 * math.sqrt(max(power, 0.0)) / (0.5 * n))
    return amplitudes


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0


def check(arguments):
    """Renders every work in every program to a sound file and compares the peers' with Gizmol's."""
    if arguments.seconds < 3.0:
        sys.exit("--check needs at least 3 seconds of audio")
    same = True
    for work in WORKS:
        voices = work_voices(work, arguments.voices)
        frequencies = [voice_frequency(i, work) for i in range(voices)]
        folder = tempfile.mkdtemp(prefix="gizmol-peers-check-")
        try:
            programs = prepare(arguments, folder, work, voices, arguments.seconds, True)
            print("%s: %d voices, %g s at %d Hz" % (work, voices, arguments.seconds, SAMPLE_RATE))
            reference = None
            for name, command, sound_file in programs:
                run_once(command, arguments.cpu)
                samples, rate = read_wav(sound_file)
                if rate != SAMPLE_RATE:
                    sys.exit("%s wrote %d Hz" % (name, rate))
                # The last quarter second is left out: Pd's tables miss the render's last samples. The
                # flat and grouped sums repeat every second: their RMS over a whole second does not depend
                # on the voices' starting phases (Pd's osc~ starts at the top of a cosine).
                samples = samples[:int((arguments.seconds - 0.25) * SAMPLE_RATE)]
                level = rms(samples[len(samples) - SAMPLE_RATE:])
                amplitudes = voice_amplitudes(samples, frequencies, SAMPLE_RATE, 2.0)
                ranked = sorted(range(voices), key=lambda i: -amplitudes[i])
                line = "  %-8s %6.2f s  RMS %.5f  strongest %s; weakest %s" % (
                    name, len(samples) / float(SAMPLE_RATE), level,
                    ", ".join("%.1f Hz %.4f" % (frequencies[i], amplitudes[i]) for i in ranked[:2]),
                    "%.1f Hz %.5f" % (frequencies[ranked[-1]], amplitudes[ranked[-1]]))
                if reference is None:
                    reference = (level, amplitudes)
                else:
                    level_difference = level / reference[0] - 1.0
                    worst = max(abs(20.0 * math.log10(max(a, 1e-9) / max(r, 1e-9)))
                                for a, r in zip(amplitudes, reference[1]))
                    differs = abs(level_difference) > 0.01 or worst > 0.1
                    same = same and not differs
                    line += "  RMS %+.2f %%, voices within %.2f dB%s" % (100.0 * level_difference, worst,
                                                                         "  DIFFERS" if differs else "")
                print(line)
                sys.stdout.flush()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return 0 if same else 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--gizmol", required=True, help="path of gizmol_offline_bench")
    parser.add_argument("--voices", type=int, default=100)
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--block", type=int, default=256, help="block of Gizmol, scsynth and Csound")
    parser.add_argument("--cpu", type=int, help="pin every program to this CPU")
    parser.add_argument("--check", action="store_true", help="compare the programs' sound; time nothing")
    arguments = parser.parse_args()
    if not 1 <= arguments.voices <= 1000 or arguments.rounds < 1 or arguments.seconds <= 0.0:
        sys.exit("--voices 1 to 1000, --rounds 1 or more, --seconds above 0")

    missing = [name for name, tool in (("Pd", "pd"), ("scsynth", "scsynth"), ("Csound", "csound"))
               if not shutil.which(tool)]
    if missing:
        print("not installed, left out: %s" % ", ".join(missing))
    if arguments.check:
        return check(arguments)
    results = {}
    names = []
    for work in WORKS:
        names, results[work] = time_work(arguments, work)
    print_table(arguments, names, results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
