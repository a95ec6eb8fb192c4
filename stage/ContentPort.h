#pragma once
// ContentPort: what the menu panel asks of the content bundle manager. The scene driver fills
// the stage engine's `Content` with the manager's language change; the menu reaches it through
// the engine. Main thread only.

#include <string>

class ContentPort {
 public:
  /// Starts a language change: the manager's language and task, then the loading scene.
  virtual void ChangeLang(const std::string& lang) = 0;

 protected:
  ~ContentPort() = default;
};
