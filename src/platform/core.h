// The engine core's public face: everything game code needs from objects, time, routines, data.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/status.h"
#include "platform/core/time.h"
