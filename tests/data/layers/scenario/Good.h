#pragma once
#include "platform/Log.h"
