// Everything here is allowed: its own folder, the folders below, the standard library, RE2, json.
#include "scenario/Good.h"

#include <re2/re2.h>
#include <stdint.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "Good.h"
#include "platform/Log.h"
