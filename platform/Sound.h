#pragma once
// Sound: the game's three channels — looping music that cross-fades, one-shot effects that
// overlap, and a voice line — over whatever device the application plugs in.
//
// Sounds are resources "lumoxSnd/NAME" (".ogg", ".opus", ".wav"). The device is opened at the
// first sound that plays, not at start-up, and closed again once nothing has played for a few
// seconds, so a game that is silent costs nothing. Without a device (none plugged in, or none
// found: a server, CI) every call still keeps the channels' state and reports each start and
// stop to the observer, so the transcript is the same; there an effect ends as soon as it starts
// and a voice when it is stopped. A missing or undecodable sound is an error returned to the
// caller, which logs it where it knows the file and line; nothing here halts. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class Resources;

enum class SoundChannel { Music, Sound, Voice };
/// "music", "sound" or "voice", as the transcript names the channels.
const char* channelName(SoundChannel channel);

/// Volumes of the three channels, 0 to 100, and the mute that silences them all.
struct SoundVolumes {
  int music = 100;
  int sound = 100;
  int voice = 100;
  bool mute = false;
  bool operator==(const SoundVolumes&) const = default;
};

/// A sound to play: its file among the resources ("lumoxSnd/title.ogg") and its bytes. A page
/// keeps its sounds beside it rather than in its download: there the bytes are empty and the
/// device fetches the file by name when it first plays it.
struct SoundFile {
  std::string name;
  std::string bytes;
};

/// What plays decoded sounds. Every call returns at once; a failure says why in `why`.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  /// Starts a whole sound file as looping music fading in over `fadeMs`, while the
  /// music that played fades out over the same time. A device that decodes music beside the
  /// frames starts it at a later `update` and logs there what it could not decode.
  virtual bool playMusic(const SoundFile& file, int fadeMs, std::string& why) = 0;
  /// Fades the music out over `fadeMs` (0: at once).
  virtual void stopMusic(int fadeMs) = 0;
  /// Starts an effect; its id (0 or more), or -1.
  virtual int playEffect(const SoundFile& file, std::string& why) = 0;
  virtual bool effectPlaying(int id) = 0;
  /// Starts a voice line, stopping the one that played.
  virtual bool playVoice(const SoundFile& file, std::string& why) = 0;
  virtual void stopVoice() = 0;
  virtual bool voicePlaying() = 0;
  virtual void setVolumes(const SoundVolumes& volumes) = 0;
  /// Holds every channel where it is (the window lost the focus), or lets them go on.
  virtual void pause(bool paused) = 0;
  /// Once a frame, before the questions about what plays.
  virtual void update() {}
};

/// Opens the device; nullptr, with the reason in `why`, when there is none.
using SoundDeviceOpener = std::function<std::unique_ptr<SoundDevice>(std::string& why)>;

class Sound {
 public:
  /// Seconds of silence after which an open device is closed.
  static constexpr float kIdleCloseSeconds = 3;
  static constexpr const char* kFolder = "lumoxSnd/";

  explicit Sound(Resources& resources);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  /// The application's device; without one the sound is silent.
  void setDeviceOpener(SoundDeviceOpener opener) { opener_ = std::move(opener); }
  /// Told of every start (`on` true) and stop of a channel; an effect's name is its resource's.
  using Observer = std::function<void(SoundChannel, const std::string& name, bool on)>;
  void setObserver(Observer observer) { observer_ = std::move(observer); }
  /// Told when the player toggles the mute (to keep the choice).
  void setMuteObserver(std::function<void(bool)> observer) { muteObserver_ = std::move(observer); }

  /// Plays NAME as the music, cross-fading from the music that plays over `fadeSeconds`; the
  /// music that plays already goes on. An empty name stops the music (fading). False, with the
  /// reason in `why`, when the sound is missing or cannot be decoded: the old music goes on.
  bool music(const std::string& name, float fadeSeconds, std::string& why);
  bool effect(const std::string& name, std::string& why);
  /// Plays a voice line; the voice that played stops.
  bool voice(const std::string& name, std::string& why);
  void stopVoice();
  /// The music playing (or fading in), "" for none.
  const std::string& currentMusic() const { return music_; }

  const SoundVolumes& volumes() const { return volumes_; }
  void setVolumes(const SoundVolumes& volumes);
  void toggleMute();
  /// The window gained or lost the focus: sound goes on or holds.
  void setFocus(bool focused);
  /// Once a frame: effects and a voice that ended are reported; a device silent for a while
  /// is closed. `dt` is the frame's duration.
  void poll(float dt);
  /// The run ends: the music, the voice and every effect still playing stop, each reported, and
  /// the device closes.
  void stopAll();
  /// Whether a device is open now.
  bool deviceOpen() const { return device_ != nullptr; }

 private:
  /// The device, opened on first use; nullptr when there is none (said once in the log).
  SoundDevice* device();
  /// The sound's file, or nothing with `why` set.
  const SoundFile* load(const std::string& name, std::string& why);
  /// False, with `why` (the device's reason) naming the sound.
  static bool undecodable(const std::string& name, std::string& why);
  void tell(SoundChannel channel, const std::string& name, bool on);
  bool silentNow() const;

  Resources& resources_;
  SoundDeviceOpener opener_;
  Observer observer_;
  std::function<void(bool)> muteObserver_;
  std::unique_ptr<SoundDevice> device_;
  bool noDevice_ = false;  ///< Opening failed once: the rest of the run is silent.
  bool focused_ = true;
  SoundVolumes volumes_;
  std::string music_;
  std::string voice_;
  std::map<int, std::string> effects_;  ///< Effects playing on the device, by id.
  float silentSeconds_ = 0;
  SoundFile file_;  ///< The last sound loaded (the device copies what it keeps).
};

}  // namespace plat
