#include "platform/sdl/Window.h"
