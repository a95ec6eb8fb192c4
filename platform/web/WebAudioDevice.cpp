#include "platform/web/WebAudioDevice.h"

#include <emscripten.h>

#include "platform/Log.h"

namespace plat {
namespace {

// clang-format off
// The page's audio, in Module.ksAudio: created at the first open, kept until the page closes.
EM_JS(int, ks_audio_open, (), {
  const Context = typeof AudioContext != "undefined" ? AudioContext
                : typeof webkitAudioContext != "undefined" ? webkitAudioContext : null;
  if (!Context) return 0;
  let a = Module.ksAudio;
  if (!a) {
    let ctx;
    try {
      ctx = new Context();
    } catch (e) {
      return 0;
    }
    a = Module.ksAudio = {
      ctx : ctx,
      files : new Map(),  // name -> Promise of the compressed bytes
      gains : {},
      music : null,  // {source, gain} of the music that plays
      musicTurn : 0,
      voice : null,
      voiceOn : false,  // a voice plays or loads
      voiceTurn : 0,
      effects : new Map(),  // id -> source, or null while it loads
      nextEffect : 0,
      errors : [],
      open : false,
      held : false
    };
    for (const channel of ["music", "sound", "voice"]) {
      const gain = ctx.createGain();
      gain.connect(ctx.destination);
      a.gains[channel] = gain;
    }
    // Runs while the device is open, not held and the page is shown. A browser starts a
    // context suspended until the page has had a tap or a key: each one tries again.
    a.settle = () => {
      const run = a.open && !a.held && document.visibilityState != "hidden";
      if (run && ctx.state == "suspended") ctx.resume().catch(() => {});
      else if (!run && ctx.state == "running") ctx.suspend().catch(() => {});
    };
    document.addEventListener("visibilitychange", a.settle);
    for (const gesture of ["pointerdown", "keydown", "touchend"])
      window.addEventListener(gesture, a.settle, {capture : true});
    a.fetch = (name) => {
      let file = a.files.get(name);
      if (!file) {
        const url = name.split("/").map(encodeURIComponent).join("/");
        file = fetch(url).then((response) => {
          if (!response.ok) throw new Error("HTTP " + response.status);
          return response.arrayBuffer();
        });
        // A failed fetch is tried again at the next play.
        file.catch(() => a.files.delete(name));
        a.files.set(name, file);
      }
      return file;
    };
    // The sound decoded: from the bytes the game loaded, or else fetched beside the page.
    a.load = (name, bytes) => {
      const file = bytes ? Promise.resolve(bytes.buffer) : a.fetch(name).then((b) => b.slice(0));
      return file.then((b) => ctx.decodeAudioData(b));
    };
    a.fail = (name, e) => a.errors.push("sound \"" + name + "\" cannot be played: " +
                                        (e && e.message ? e.message : String(e)));
    a.source = (buffer, channel, loop) => {
      const source = ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.connect(channel);
      return source;
    };
    a.fadeMusicOut = (fadeMs) => {
      const music = a.music;
      a.music = null;
      if (!music) return;
      const end = ctx.currentTime + fadeMs / 1000;
      music.gain.gain.cancelScheduledValues(ctx.currentTime);
      music.gain.gain.setValueAtTime(music.gain.gain.value, ctx.currentTime);
      if (fadeMs > 0) music.gain.gain.linearRampToValueAtTime(0, end);
      music.source.stop(fadeMs > 0 ? end : 0);
    };
    a.stopVoice = () => {
      ++a.voiceTurn;
      if (a.voice) a.voice.stop();
      a.voice = null;
      a.voiceOn = false;
    };
  }
  a.open = true;
  a.held = false;
  a.settle();
  return 1;
});

// A copy of the bytes the game loaded, or null for a sound served beside the page.
EM_JS(void, ks_audio_music, (const char* name, const unsigned char* bytes, int size, int fadeMs), {
  const a = Module.ksAudio;
  const turn = ++a.musicTurn;
  const file = UTF8ToString(name);
  a.load(file, size ? HEAPU8.slice(bytes, bytes + size) : null).then((buffer) => {
    if (turn != a.musicTurn) return;  // A newer command replaced it.
    a.fadeMusicOut(fadeMs);
    const gain = a.ctx.createGain();
    gain.connect(a.gains.music);
    const source = a.source(buffer, gain, true);
    if (fadeMs > 0) {
      gain.gain.setValueAtTime(0, a.ctx.currentTime);
      gain.gain.linearRampToValueAtTime(1, a.ctx.currentTime + fadeMs / 1000);
    }
    source.start();
    a.music = {source : source, gain : gain};
  }, (e) => turn == a.musicTurn && a.fail(file, e));
});

EM_JS(void, ks_audio_stop_music, (int fadeMs), {
  const a = Module.ksAudio;
  ++a.musicTurn;
  a.fadeMusicOut(fadeMs);
});

EM_JS(int, ks_audio_effect, (const char* name, const unsigned char* bytes, int size), {
  const a = Module.ksAudio;
  const id = a.nextEffect++;
  const file = UTF8ToString(name);
  a.effects.set(id, null);
  a.load(file, size ? HEAPU8.slice(bytes, bytes + size) : null).then((buffer) => {
    if (!a.effects.has(id)) return;  // Stopped while it loaded.
    const source = a.source(buffer, a.gains.sound, false);
    source.onended = () => a.effects.delete(id);
    a.effects.set(id, source);
    source.start();
  }, (e) => {
    a.effects.delete(id);
    a.fail(file, e);
  });
  return id;
});

EM_JS(int, ks_audio_effect_playing, (int id), { return Module.ksAudio.effects.has(id) ? 1 : 0; });

EM_JS(void, ks_audio_stop_voice, (), { Module.ksAudio.stopVoice(); });

EM_JS(void, ks_audio_voice, (const char* name, const unsigned char* bytes, int size), {
  const a = Module.ksAudio;
  a.stopVoice();
  const turn = a.voiceTurn;
  const file = UTF8ToString(name);
  a.voiceOn = true;
  a.load(file, size ? HEAPU8.slice(bytes, bytes + size) : null).then((buffer) => {
    if (turn != a.voiceTurn) return;
    const source = a.source(buffer, a.gains.voice, false);
    source.onended = () => {
      if (turn == a.voiceTurn) a.voiceOn = false;
    };
    a.voice = source;
    source.start();
  }, (e) => {
    if (turn == a.voiceTurn) a.voiceOn = false;
    a.fail(file, e);
  });
});

EM_JS(int, ks_audio_voice_playing, (), { return Module.ksAudio.voiceOn ? 1 : 0; });

EM_JS(void, ks_audio_volumes, (int music, int sound, int voice, int mute), {
  const a = Module.ksAudio;
  const level = (v) => mute ? 0 : Math.min(Math.max(v, 0), 100) / 100;
  a.gains.music.gain.value = level(music);
  a.gains.sound.gain.value = level(sound);
  a.gains.voice.gain.value = level(voice);
});

EM_JS(void, ks_audio_hold, (int held), {
  Module.ksAudio.held = !!held;
  Module.ksAudio.settle();
});

// Takes the oldest error into `out`; 0 when there is none.
EM_JS(int, ks_audio_error, (char* out, int max), {
  const error = Module.ksAudio.errors.shift();
  if (error === undefined) return 0;
  stringToUTF8(error, out, max);
  return 1;
});

// Stops every sound and lets the context sleep; the fetched files stay for the next open.
EM_JS(void, ks_audio_close, (), {
  const a = Module.ksAudio;
  a.fadeMusicOut(0);
  ++a.musicTurn;
  a.stopVoice();
  for (const source of a.effects.values())
    if (source) source.stop();
  a.effects.clear();
  a.errors = [];
  a.open = false;
  a.settle();
});
// clang-format on

const unsigned char* bytesOf(const SoundFile& file) {
  return reinterpret_cast<const unsigned char*>(file.bytes.data());
}

int sizeOf(const SoundFile& file) { return static_cast<int>(file.bytes.size()); }

class WebAudioDevice final : public SoundDevice {
 public:
  ~WebAudioDevice() override { ks_audio_close(); }

  // The browser fetches and decodes beside the frames: what fails is logged at an update.
  bool playMusic(const SoundFile& file, int fadeMs, std::string&) override {
    ks_audio_music(file.name.c_str(), bytesOf(file), sizeOf(file), fadeMs);
    return true;
  }
  void stopMusic(int fadeMs) override { ks_audio_stop_music(fadeMs); }
  int playEffect(const SoundFile& file, std::string&) override {
    return ks_audio_effect(file.name.c_str(), bytesOf(file), sizeOf(file));
  }
  bool effectPlaying(int id) override { return ks_audio_effect_playing(id) != 0; }
  bool playVoice(const SoundFile& file, std::string&) override {
    ks_audio_voice(file.name.c_str(), bytesOf(file), sizeOf(file));
    return true;
  }
  void stopVoice() override { ks_audio_stop_voice(); }
  bool voicePlaying() override { return ks_audio_voice_playing() != 0; }
  void setVolumes(const SoundVolumes& v) override {
    ks_audio_volumes(v.music, v.sound, v.voice, v.mute);
  }
  void pause(bool paused) override { ks_audio_hold(paused); }
  void update() override {
    char error[512];
    while (ks_audio_error(error, sizeof error)) logError(error);
  }
};

}  // namespace

std::unique_ptr<SoundDevice> openWebAudioDevice(std::string& why) {
  if (!ks_audio_open()) {
    why = "no Web Audio here";
    return nullptr;
  }
  return std::make_unique<WebAudioDevice>();
}

}  // namespace plat
