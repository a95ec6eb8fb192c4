// The world's headers, directly, through a header of platform/ and by a name no rule knows; an
// upper layer's header by its path from the top; a header named by a macro.
#include <SDL2/SDL.h>
#include <curl/curl.h>
#include <physfs.h>
#include <sqlite3.h>
#include <unknown/library.h>

#include "platform/sdl/Window.h"
#include "scenario/Good.h"
#define HEADER "stage/World.h"
#include HEADER
