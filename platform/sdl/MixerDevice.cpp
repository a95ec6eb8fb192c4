#include "platform/sdl/MixerDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <array>
#include <chrono>
#include <future>
#include <optional>

#include "platform/Log.h"
#include "platform/SharedLibrary.h"

namespace plat {
namespace {

constexpr const char* kSoname = "libSDL2_mixer-2.0.so.0";

/// The SDL2_mixer functions the device calls, with the signatures of the installed header.
struct Mixer {
  decltype(&Mix_Init) init = nullptr;
  decltype(&Mix_OpenAudio) openAudio = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
  decltype(&Mix_ReserveChannels) reserveChannels = nullptr;
  decltype(&Mix_LoadWAV_RW) loadWav = nullptr;
  decltype(&Mix_FreeChunk) freeChunk = nullptr;
  decltype(&Mix_PlayChannelTimed) playChannel = nullptr;
  decltype(&Mix_FadeInChannelTimed) fadeInChannel = nullptr;
  decltype(&Mix_FadeOutChannel) fadeOutChannel = nullptr;
  decltype(&Mix_HaltChannel) haltChannel = nullptr;
  decltype(&Mix_Playing) playing = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_Pause) pause = nullptr;
  decltype(&Mix_Resume) resume = nullptr;
};

const Mixer* loadMixer(std::string& error) {
  static const LoadedTable<Mixer> loaded =
      loadTable<Mixer>(kSoname, [](Mixer& m, auto bind, std::string&) {
        const bool all = bind(m.init, "Mix_Init") && bind(m.openAudio, "Mix_OpenAudio") &&
                         bind(m.closeAudio, "Mix_CloseAudio") &&
                         bind(m.allocateChannels, "Mix_AllocateChannels") &&
                         bind(m.reserveChannels, "Mix_ReserveChannels") &&
                         bind(m.loadWav, "Mix_LoadWAV_RW") && bind(m.freeChunk, "Mix_FreeChunk") &&
                         bind(m.playChannel, "Mix_PlayChannelTimed") &&
                         bind(m.fadeInChannel, "Mix_FadeInChannelTimed") &&
                         bind(m.fadeOutChannel, "Mix_FadeOutChannel") &&
                         bind(m.haltChannel, "Mix_HaltChannel") && bind(m.playing, "Mix_Playing") &&
                         bind(m.volume, "Mix_Volume") && bind(m.pause, "Mix_Pause") &&
                         bind(m.resume, "Mix_Resume");
        if (all) m.init(MIX_INIT_OGG | MIX_INIT_OPUS);  // Decoders it lacks are simply not there.
      });
  return loaded.get(error);
}

// Channels: two for the music's cross-fade, one voice, the rest effects.
constexpr int kMusicA = 0;
constexpr int kVoice = 2;
constexpr int kReserved = 3;
constexpr int kChannels = 16;

int scaled(int volume, bool mute) {
  return mute ? 0 : SDL_clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100;
}

class MixerDevice final : public SoundDevice {
 public:
  explicit MixerDevice(const Mixer& m) : m_(m) {
    m_.allocateChannels(kChannels);
    m_.reserveChannels(kReserved);
  }

  ~MixerDevice() override {
    dropPending();
    m_.haltChannel(-1);
    for (Mix_Chunk*& chunk : chunks_) drop(chunk);
    m_.closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool playMusic(const SoundFile& file, int fadeMs, std::string&) override {
    // A piece of music takes tens of milliseconds to decode (75 ms for 90 s of Vorbis): the
    // worker does it while the frames go on, and the cross-fade starts once it is done.
    dropPending();
    pending_ = Pending{std::async(std::launch::async,
                                  [this, bytes = file.bytes] {
                                    Decoded d;
                                    d.chunk = decode(bytes, d.why);
                                    return d;
                                  }),
                       fadeMs};
    return true;
  }

  void update() override {
    using namespace std::chrono_literals;
    if (!pending_ || pending_->decoded.wait_for(0s) != std::future_status::ready) return;
    const int fadeMs = pending_->fadeMs;
    Decoded d = pending_->decoded.get();
    pending_.reset();
    if (!d.chunk) {
      logError("sound: the music cannot be decoded: " + d.why);
      return;
    }
    fadeOut(fadeMs);
    music_ = kMusicA + 1 - music_;
    replace(music_, d.chunk);
    const int started = fadeMs > 0 ? m_.fadeInChannel(music_, d.chunk, -1, fadeMs, -1)
                                   : m_.playChannel(music_, d.chunk, -1, -1);
    if (started < 0) logError(std::string("sound: the music cannot play: ") + SDL_GetError());
  }

  void stopMusic(int fadeMs) override {
    dropPending();
    fadeOut(fadeMs);
  }

  int playEffect(const SoundFile& file, std::string& why) override {
    Mix_Chunk* chunk = decode(file.bytes, why);
    if (!chunk) return -1;
    const int channel = m_.playChannel(-1, chunk, 0, -1);
    if (channel < 0) {
      m_.freeChunk(chunk);
      failed(why);
      return -1;
    }
    // The chunk that played there before has ended, or the channel would not be free.
    drop(chunks_[channel]);
    chunks_[channel] = chunk;
    serials_[channel] = ++serial_;
    return serial_;
  }

  bool effectPlaying(int id) override {
    for (int c = kReserved; c < kChannels; ++c)
      if (serials_[c] == id) return m_.playing(c) != 0;
    return false;
  }

  bool playVoice(const SoundFile& file, std::string& why) override {
    Mix_Chunk* chunk = decode(file.bytes, why);
    if (!chunk) return false;
    replace(kVoice, chunk);
    return m_.playChannel(kVoice, chunk, 0, -1) >= 0 || failed(why);
  }

  void stopVoice() override { m_.haltChannel(kVoice); }
  bool voicePlaying() override { return m_.playing(kVoice) != 0; }

  void setVolumes(const SoundVolumes& v) override {
    m_.volume(kMusicA, scaled(v.music, v.mute));
    m_.volume(kMusicA + 1, scaled(v.music, v.mute));
    m_.volume(kVoice, scaled(v.voice, v.mute));
    for (int c = kReserved; c < kChannels; ++c) m_.volume(c, scaled(v.sound, v.mute));
  }

  void pause(bool paused) override {
    if (paused) m_.pause(-1);
    else m_.resume(-1);
  }

 private:
  struct Decoded {
    Mix_Chunk* chunk = nullptr;
    std::string why;
  };
  /// Music being decoded, and the fade it starts with.
  struct Pending {
    std::future<Decoded> decoded;
    int fadeMs = 0;
  };

  /// Waits for music still being decoded and drops it: a newer command has replaced it.
  void dropPending() {
    if (!pending_) return;
    Decoded d = pending_->decoded.get();
    drop(d.chunk);
    pending_.reset();
  }

  void fadeOut(int fadeMs) {
    if (fadeMs > 0 && m_.playing(music_)) m_.fadeOutChannel(music_, fadeMs);
    else m_.haltChannel(music_);
  }

  /// Decodes a whole sound file; safe on a worker thread (SDL keeps its error per thread).
  Mix_Chunk* decode(const std::string& bytes, std::string& why) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? m_.loadWav(rw, 1) : nullptr;
    if (!chunk) failed(why);
    return chunk;
  }

  static bool failed(std::string& why) {
    why = SDL_GetError();
    return false;
  }

  /// Halts a channel and puts a new chunk in place of the one it played.
  void replace(int channel, Mix_Chunk* chunk) {
    m_.haltChannel(channel);
    drop(chunks_[channel]);
    chunks_[channel] = chunk;
  }

  void drop(Mix_Chunk*& chunk) {
    if (chunk) m_.freeChunk(chunk);
    chunk = nullptr;
  }

  const Mixer& m_;
  std::array<Mix_Chunk*, kChannels> chunks_{};
  std::array<int, kChannels> serials_{};
  int serial_ = 0;
  int music_ = kMusicA;  ///< The music channel that plays now (the other fades out).
  std::optional<Pending> pending_;
};

void silent(const char*, int, const char*, int, const char*, ...) {}

/// ALSA prints its own lines to stderr when it finds no sound card, while SDL looks for a device
/// (a server, CI); the player's one line about playing silently says what matters.
void quietAlsa() {
  static const bool quiet = [] {
    constexpr const char* kAlsa = "libasound.so.2";
    std::string why;
    void* alsa = openSharedLibrary(kAlsa, why);
    int (*setHandler)(decltype(&silent)) = nullptr;
    if (!alsa || !bindSymbol(alsa, setHandler, "snd_lib_error_set_handler", kAlsa, why))
      return false;
    return setHandler(&silent) == 0;
  }();
  (void)quiet;
}

}  // namespace

std::unique_ptr<SoundDevice> openMixerDevice(std::string& why) {
  const Mixer* m = loadMixer(why);
  if (!m) return nullptr;
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no audio device: ") + SDL_GetError();
    return nullptr;
  }
  if (m->openAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    why = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerDevice>(*m);
}

}  // namespace plat
