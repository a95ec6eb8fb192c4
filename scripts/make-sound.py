#!/usr/bin/env python3
# Renders the demo game's music and sound effects with a small synthesizer of its own: the music
# from the note lists in scripts/sound/*.txt, the effects from the recipes below (seeded noise,
# so a run without edits writes the same samples). Every file is mono OGG Vorbis.
# Usage: python3 scripts/make-sound.py assets   (rewrites assets/lumoxSnd/*.ogg; needs numpy and
# oggenc, Debian's python3-numpy and vorbis-tools)
#        python3 scripts/make-sound.py --seams DIR   (writes each piece's loop seam, the last and
# first three seconds joined, as DIR/NAME-seam.wav, to look at or listen to)
import math, os, re, subprocess, sys, tempfile, wave
import numpy as np

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
SCORES = os.path.join(HERE, 'sound')
QUALITY = '2'  # Vorbis quality: the music comes out near 20 kbit/s (mono, 22 kHz)
rng = np.random.default_rng()


def seed(name):
    """Each piece and effect draws its own noise, so editing one leaves the others alone."""
    global rng
    rng = np.random.default_rng(sum(ord(c) * 31 ** i for i, c in enumerate(name)) % 2 ** 32)


# ---------- the note-list reader ----------
COMMENT = re.compile(r'(^|\s)#.*')  # a "#" that starts a word; inside one it is a sharp
NOTE = re.compile(r'^([A-G])([#b]?)(-?\d)$')
PITCH_CLASS = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}
CHORD = re.compile(r'^([A-G])([#b]?)(maj7|m7|m|7|sus4|sus2|add9|dim)?(?:/([A-G])([#b]?))?$')
QUALITIES = {None: [0, 4, 7], 'm': [0, 3, 7], '7': [0, 4, 7, 10], 'm7': [0, 3, 7, 10],
             'maj7': [0, 4, 7, 11], 'sus4': [0, 5, 7], 'sus2': [0, 2, 7], 'add9': [0, 4, 7, 14],
             'dim': [0, 3, 6]}


class ScoreError(Exception):
    pass


def pitch_class(letter, accidental):
    return (PITCH_CLASS[letter] + {'#': 1, 'b': -1, '': 0}[accidental or '']) % 12


def midi(name, where):
    m = NOTE.match(name)
    if not m:
        raise ScoreError(f'{where}: "{name}" is not a note (C4, F#5, Bb3)')
    return 12 * (int(m.group(3)) + 1) + pitch_class(m.group(1), m.group(2))


def chord(name, where):
    """A chord symbol as (pitch classes from the root up, the bass's pitch class)."""
    m = CHORD.match(name)
    if not m:
        raise ScoreError(f'{where}: "{name}" is not a chord (C, Am, G7, Dm7, Cmaj7, C/E)')
    root = pitch_class(m.group(1), m.group(2))
    tones = [root + i for i in QUALITIES[m.group(3)]]
    bass = pitch_class(m.group(4), m.group(5)) if m.group(4) else root
    return tones, bass


def beats(text, where):
    try:
        n, _, d = text.partition('/')
        value = float(n) / float(d) if d else float(n)
    except ValueError:
        raise ScoreError(f'{where}: "{text}" is not a length in beats') from None
    if value <= 0:
        raise ScoreError(f'{where}: a length must be above zero')
    return value


def read_bars(text, meter, where):
    """A line of bars "| A5:1 C6:2 | ... |" as a list of (item, start beat, length)."""
    events, t, bar_start = [], 0.0, 0.0
    bars = text.split('|')
    if bars and not bars[0].strip():
        bars = bars[1:]
    if bars and not bars[-1].strip():
        bars = bars[:-1]
    for number, bar in enumerate(bars, 1):
        for token in bar.split():
            item, _, length = token.rpartition(':')
            if not item:
                raise ScoreError(f'{where}: bar {number}: "{token}" needs a length (A5:1)')
            d = beats(length, where)
            events.append((item, t, d))
            t += d
        if abs(t - bar_start - meter) > 1e-6:
            raise ScoreError(f'{where}: bar {number} holds {t - bar_start:g} beats, not {meter:g}')
        bar_start = t
    return events


def read_score(path):
    """A note list: tempo, meter, tracks, sections of bars and the form they play in."""
    score = {'tracks': {}, 'sections': {}, 'form': None}
    section = None
    for number, raw in enumerate(open(path, encoding='utf-8'), 1):
        where = f'{os.path.basename(path)}:{number}'
        line = COMMENT.sub('', raw).strip()
        if not line:
            continue
        key, _, rest = line.partition(' ')
        rest = rest.strip()
        if key in ('tempo', 'meter'):
            score[key] = beats(rest, where)
        elif key == 'track':
            f = rest.split()
            usage = ('track NAME INSTRUMENT GAIN, or with a style from the chords: '
                     '... block LOWEST, ... arp STEP LOWEST, ... bass STEP LOWEST')
            if len(f) not in (3, 5, 6) or f[1] not in INSTRUMENTS:
                raise ScoreError(f'{where}: {usage}; instruments: {", ".join(INSTRUMENTS)}')
            style = None
            if len(f) > 3:
                if f[3] not in STYLES or (len(f) == 6) != (f[3] != 'block'):
                    raise ScoreError(f'{where}: {usage}')
                step = beats(f[4], where) if len(f) == 6 else None
                style = (f[3], step, midi(f[-1], where))
            score['tracks'][f[0]] = {'instrument': f[1], 'gain': float(f[2]), 'style': style}
        elif key == 'section':
            section = score['sections'].setdefault(rest, {})
        elif key == 'form':
            score['form'] = rest.split()
        elif section is not None and (key == 'chords' or key in score['tracks']):
            section[key] = (read_bars(rest, score.get('meter', 4), where), where)
        else:
            raise ScoreError(f'{where}: "{key}" is neither a setting, a track nor a section')
    for name in ('tempo', 'meter', 'form'):
        if not score.get(name):
            raise ScoreError(f'{path}: no {name} line')
    for name in score['form']:
        if name not in score['sections']:
            raise ScoreError(f'{path}: the form plays "{name}", which no section defines')
    return score


# ---------- instruments: (frequency, seconds held, velocity) -> samples, tail included ----------
def times(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def fade(x, attack, release):
    a, r = int(attack * RATE), int(release * RATE)
    if a:
        x[:a] *= np.linspace(0, 1, a)
    if r:
        x[-r:] *= np.linspace(1, 0, r)
    return x


def musicbox(f, held, v):
    t = times(3.0)
    x = (np.sin(2 * np.pi * f * t) * np.exp(-t / 1.1) +
         0.25 * np.sin(2 * np.pi * 2 * f * t) * np.exp(-t / 0.5) +
         0.2 * np.sin(2 * np.pi * 5.4 * f * t) * np.exp(-t / 0.06))
    return fade(x, 0.002, 0.05) * v


def bell(f, held, v):
    t = times(4.0)
    ratios, amps, decays = (1, 2.32, 4.25, 6.63), (1, 0.5, 0.3, 0.15), (1.6, 0.9, 0.4, 0.2)
    x = sum(a * np.sin(2 * np.pi * f * r * t) * np.exp(-t / d)
            for r, a, d in zip(ratios, amps, decays))
    return fade(x, 0.001, 0.1) * v


def piano(f, held, v):
    t = times(held + 0.3)
    x = np.zeros_like(t)
    for n in range(1, 9):
        fn = n * f * math.sqrt(1 + 0.0004 * n * n)
        if fn > RATE / 2.2:
            break
        tau = 1.6 / n ** 0.7 * (262 / f) ** 0.3
        x += np.sin(2 * np.pi * fn * t) * np.exp(-t / tau) / n ** 1.4
    damp = np.ones_like(t)
    gate = int(held * RATE)
    damp[gate:] = np.exp(-(t[gate:] - held) / 0.06)
    return fade(x * damp, 0.004, 0.02) * v


def harp(f, held, v):
    t = times(2.0)
    x = sum(np.sin(2 * np.pi * n * f * t) * np.exp(-t * n / 0.9) / n ** 2 for n in range(1, 5))
    return fade(x, 0.003, 0.05) * v


def pad(f, held, v):
    t = times(held + 0.9)
    x = np.zeros_like(t)
    for detune in (0.997, 1.003):
        for n in range(1, 7):
            x += np.sin(2 * np.pi * n * f * detune * t + n) / n ** 1.5
    env = np.minimum(1, t / 0.45)
    gate = int(held * RATE)
    env[gate:] *= np.exp(-(t[gate:] - held) / 0.3)
    return fade(x * env, 0, 0.05) * v * 0.5


def flute(f, held, v):
    t = times(held + 0.15)
    vibrato = 1 + 0.004 * np.sin(2 * np.pi * 5 * t) * np.minimum(1, t / 0.4)
    phase = 2 * np.pi * f * np.cumsum(vibrato) / RATE
    x = np.sin(phase) + 0.22 * np.sin(2 * phase) + 0.07 * np.sin(3 * phase)
    x += 0.03 * bandpass(rng.standard_normal(len(t)), f * 2, f)
    env = np.minimum(1, t / 0.05)
    gate = int(held * RATE)
    env[gate:] *= np.exp(-(t[gate:] - held) / 0.04)
    return fade(x * env, 0, 0.02) * v


def bass(f, held, v):
    t = times(held + 0.2)
    x = (np.sin(2 * np.pi * f * t) + 0.3 * np.sin(4 * np.pi * f * t) +
         0.1 * np.sin(6 * np.pi * f * t)) * np.exp(-t / 1.2)
    gate = int(held * RATE)
    x[gate:] *= np.exp(-(t[gate:] - held) / 0.05)
    return fade(x, 0.005, 0.02) * v


INSTRUMENTS = {'musicbox': musicbox, 'bell': bell, 'piano': piano, 'harp': harp, 'pad': pad,
               'flute': flute, 'bass': bass}


# ---------- accompaniment from the chords line ----------
def voiced(tones, lowest):
    """The chord's tones stacked upwards from the first one at or above `lowest`."""
    out, prev = [], lowest - 1
    for pc in tones:
        n = prev + 1 + (pc - (prev + 1)) % 12
        out.append(n)
        prev = n
    return out


def block(tones, bass_pc, start, length, step, lowest):
    return [(n, start, length) for n in voiced(tones, lowest)]


def arp(tones, bass_pc, start, length, step, lowest):
    up = voiced(tones, lowest)
    up = up + [up[0] + 12, up[1] + 12]
    cycle = up + up[-2:0:-1]
    k = int(round(length / step))
    return [(cycle[i % len(cycle)], start + i * step, step * 1.5) for i in range(k)]


def bassline(tones, bass_pc, start, length, step, lowest):
    root = voiced([bass_pc], lowest)[0]
    fifth = voiced([(tones[0] + 7) % 12], root + 1)[0]
    k = max(1, int(round(length / step)))
    held = min(step, length) * 0.9
    return [((root, fifth)[i % 2], start + i * step, held) for i in range(k)]


STYLES = {'block': block, 'arp': arp, 'bass': bassline}


# ---------- rendering ----------
def note_events(score):
    """Every note of the piece as (track, midi note, start beat, beats held, velocity)."""
    out, offset, meter = [], 0.0, score['meter']
    for name in score['form']:
        section = score['sections'][name]
        span = max(sum(d for _, _, d in events) for events, _ in section.values())
        for track, info in score['tracks'].items():
            if info['style']:
                if 'chords' not in section:
                    continue
                events, where = section['chords']
                style, step, lowest = info['style']
                for item, start, length in events:
                    tones, bass_pc = chord(item, where)
                    for n, s, d in STYLES[style](tones, bass_pc, start, length, step, lowest):
                        out.append((track, n, offset + s, d, accent(s, meter)))
            elif track in section:
                events, where = section[track]
                for item, start, length in events:
                    if item == 'r':
                        continue
                    for n in item.split('+'):
                        out.append((track, midi(n, where), offset + start, length,
                                    accent(start, meter)))
        offset += span
    return out, offset


def accent(beat, meter):
    return (1.0 if beat % meter < 1e-6 else 0.85) * (0.95 + 0.1 * rng.random())


def render_piece(score):
    events, total_beats = note_events(score)
    spb = 60 / score['tempo']
    n = int(round(total_beats * spb * RATE))
    buf = np.zeros(n + 6 * RATE)
    for track, note, start, held, velocity in events:
        info = score['tracks'][track]
        f = 440 * 2 ** ((note - 69) / 12)
        x = INSTRUMENTS[info['instrument']](f, held * spb, velocity) * info['gain']
        i = int(round(start * spb * RATE))
        buf[i:i + len(x)] += x[:len(buf) - i]
    # What rings past the end goes on at the start, so the loop's seam is as smooth as any bar.
    loop = buf[:n].copy()
    for k in range(n, len(buf), n):
        part = buf[k:k + n]
        loop[:len(part)] += part
    return master(circular_reverb(loop, 1.6, 0.22), -20)


def circular_reverb(x, seconds, wet):
    """Adds a room's echo by circular convolution, so the loop's end echoes into its start."""
    t = times(seconds)
    ir = rng.standard_normal(len(t)) * np.exp(-t / (seconds / 6.9))
    ir = lowpass(ir, 3500)
    ir /= np.sqrt(np.sum(ir ** 2))
    padded = np.zeros(len(x))
    padded[:len(ir)] = ir[:len(x)]
    wet_part = np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(padded), len(x))
    return x + wet * wet_part


def master(x, rms_db):
    """Brings the mix to a loudness and keeps the peaks below full scale."""
    x = x * (10 ** (rms_db / 20) / max(1e-9, np.sqrt(np.mean(x ** 2))))
    return np.tanh(x * 1.2) / 1.2 if np.max(np.abs(x)) > 0.7 else x


# ---------- filters (frequency domain) ----------
def shaped(x, gain):
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    return np.fft.irfft(np.fft.rfft(x) * gain(f), len(x))


def bandpass(x, centre, width):
    return shaped(x, lambda f: np.exp(-0.5 * ((f - centre) / width) ** 2))


def lowpass(x, cut):
    return shaped(x, lambda f: 1 / np.sqrt(1 + (f / cut) ** 4))


def highpass(x, cut):
    return shaped(x, lambda f: 1 / np.sqrt(1 + (cut / np.maximum(f, 1e-3)) ** 4))


def noise(seconds):
    return rng.standard_normal(int(seconds * RATE))


def envelope(seconds, points):
    """A piecewise linear envelope through (time, level) points."""
    t = times(seconds)
    ts, vs = zip(*points)
    return np.interp(t, ts, vs)


def place(out, x, at):
    i = int(at * RATE)
    out[i:i + len(x)] += x[:len(out) - i]


def ring(f, decay, seconds):
    t = times(seconds)
    return np.sin(2 * np.pi * f * t) * np.exp(-t / decay)


# ---------- the effects ----------
def cicadas():
    s = 6.0
    t = times(s)
    out = np.zeros_like(t)
    for fc, rate, phase, level in ((4300, 13, 0.0, 1.0), (5200, 9, 1.3, 0.7), (3700, 17, 2.1, 0.5)):
        call = (0.5 + 0.5 * np.sin(2 * np.pi * rate * t + phase)) ** 3
        swell = 0.6 + 0.4 * np.sin(2 * np.pi * t / (2.5 + phase) + phase)
        out += level * bandpass(noise(s), fc, 350) * call * swell
    return out * envelope(s, [(0, 0), (1.2, 1), (4.5, 1), (6, 0)])


def crickets():
    s = 6.0
    t = times(s)
    out = np.zeros_like(t)
    for f, period, start, level in ((4100, 0.9, 0.2, 1.0), (3600, 1.3, 0.7, 0.6)):
        trill = (np.sin(2 * np.pi * 38 * t) > 0).astype(float)
        chirp = ((t - start) % period < 0.35) & (t > start)
        out += level * np.sin(2 * np.pi * f * t) * lowpass(trill * chirp, 400)
    return out * envelope(s, [(0, 0), (0.8, 1), (5, 1), (6, 0)])


def train():
    s = 9.0
    t = times(s)
    rumble = bandpass(noise(s), 140, 70) + 0.4 * bandpass(noise(s), 550, 250)
    out = 0.35 * rumble * (0.8 + 0.2 * np.sin(2 * np.pi * 3 * t))
    out *= envelope(s, [(0, 0), (2, 0.7), (6.5, 1), (9, 0)])
    at, gap = 0.6, 0.55
    while at < 7.2:
        for extra in (0, 0.13):  # two wheels over each rail joint
            hit = ring(70, 0.05, 0.25) + 0.8 * bandpass(noise(0.25), 1800, 700) * np.exp(-times(0.25) / 0.012)
            place(out, hit * (0.6 + 0.4 * min(1, at / 3)), at + extra)
        at += gap
        gap *= 1.12  # easing into the platform
    brake = times(2.2)
    squeal = np.sin(2 * np.pi * (2900 * brake + 4 * np.sin(2 * np.pi * 6 * brake)))
    place(out, 0.12 * squeal * envelope(2.2, [(0, 0), (0.6, 1), (1.6, 0.8), (2.2, 0)]), 6.4)
    return out


def sea():
    s = 9.0
    out = np.zeros(int(s * RATE))
    for at in (0.0, 4.3):
        body = lowpass(noise(5), 500) * envelope(5, [(0, 0), (1.6, 0.6), (2.1, 1), (3.2, 0.5), (5, 0)])
        foam = bandpass(noise(5), 2500, 1200) * envelope(5, [(0, 0), (1.8, 0.05), (2.3, 0.35), (4.8, 0)])
        place(out, body + foam, at)
    return out * envelope(s, [(0, 0), (0.5, 1), (8, 1), (9, 0)])


def plane():
    s = 1.8
    t = times(s)
    rise = envelope(s, [(0, 0), (0.7, 1), (1.8, 0)])
    low, high = bandpass(noise(s), 700, 300), bandpass(noise(s), 2200, 700)
    mix = np.clip(t / 0.9, 0, 1)
    return (low * (1 - mix) + high * mix * 0.8) * rise


def door():
    s = 1.4
    t = times(s)
    slide = bandpass(noise(s), 650, 350) * (0.7 + 0.3 * np.sin(2 * np.pi * 27 * t))
    slide *= envelope(s, [(0, 0), (0.1, 0.6), (0.8, 0.8), (0.95, 0), (1.4, 0)])
    thud = np.zeros_like(t)
    place(thud, 1.5 * ring(95, 0.07, 0.4) + 0.6 * bandpass(noise(0.4), 1800, 600) * np.exp(-times(0.4) / 0.01), 0.93)
    return slide + thud


def windchime():
    s = 4.0
    out = np.zeros(int(s * RATE))
    for at, f, level in ((0.0, 2350, 1.0), (0.55, 2790, 0.7), (1.4, 2090, 0.8), (2.3, 2640, 0.5)):
        place(out, level * bell(f, 0, 1) * 0.5, at)
    return out


def station():
    s = 3.5
    out = np.zeros(int(s * RATE))
    for i, note in enumerate(('F5', 'A5', 'C6', 'F6')):
        f = 440 * 2 ** ((midi(note, 'station') - 69) / 12)
        place(out, bell(f / 2, 0, 1) * 0.6, i * 0.32)
    return out


def tap():
    s = 0.8
    out = np.zeros(int(s * RATE))
    for at, level in ((0.0, 1.0), (0.2, 0.8), (0.34, 0.9)):
        place(out, level * (ring(2300, 0.025, 0.2) + 0.6 * highpass(noise(0.2), 3000) * np.exp(-times(0.2) / 0.003)), at)
    return out


def paper():
    s = 1.3
    out = 0.15 * highpass(noise(s), 2500) * envelope(s, [(0, 0), (0.2, 1), (1.0, 0.6), (1.3, 0)])
    for at in np.sort(rng.uniform(0.05, 1.1, 28)):
        crackle = bandpass(noise(0.04), rng.uniform(2500, 6000), 900) * np.exp(-times(0.04) / 0.008)
        place(out, crackle * rng.uniform(0.3, 1.0), at)
    return out


EFFECTS = {'cicadas': cicadas, 'crickets': crickets, 'train': train, 'sea': sea, 'plane': plane,
           'door': door, 'windchime': windchime, 'station': station, 'tap': tap, 'paper': paper}


def normalise(x, peak_db=-3):
    return x * (10 ** (peak_db / 20) / max(1e-9, np.max(np.abs(x))))


# ---------- output ----------
def write_wav(path, x):
    pcm = (np.clip(x, -1, 1) * 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def write_ogg(path, x, title):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'sound.wav')
        write_wav(wav, x)
        # A fixed stream serial number, so that the same samples make the same file.
        serial = str(sum(ord(c) for c in title))
        subprocess.run(['oggenc', '-Q', '-q', QUALITY, '-s', serial, '-t', title, '-o', path, wav],
                       check=True)


def pieces():
    for file in sorted(os.listdir(SCORES)):
        if file.endswith('.txt'):
            yield file[:-4], read_score(os.path.join(SCORES, file))


def main(argv):
    if len(argv) == 3 and argv[1] == '--seams':
        os.makedirs(argv[2], exist_ok=True)
        for name, score in pieces():
            seed(name)
            x = render_piece(score)
            write_wav(os.path.join(argv[2], f'{name}-seam.wav'), np.concatenate([x[-3 * RATE:], x[:3 * RATE]]))
        return 0
    out = os.path.join(argv[1] if len(argv) > 1 else os.path.join(HERE, '..', 'assets'), 'lumoxSnd')
    os.makedirs(out, exist_ok=True)
    for name, score in pieces():
        seed(name)
        x = render_piece(score)
        write_ogg(os.path.join(out, name + '.ogg'), x, name)
        print(f'{name}: {len(x) / RATE:.1f} s')
    for name, make in EFFECTS.items():
        seed(name)
        write_ogg(os.path.join(out, name + '.ogg'), normalise(make()), name)
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main(sys.argv))
    except ScoreError as e:
        sys.exit(f'make-sound: {e}')
