#pragma once
// Recording a run and playing it back, one file a job:
//   recording.h     the format: the lines, the recording read back, the settings conversion
//   scene_hash.h    the hash of what a frame leaves behind
//   http_tapes.h    the HTTP requests of a recorded or replayed run, and their transports
//   run_options.h   the command-line options a recording keeps and a replay takes
//   recorder.h      writes a recording as the run goes
//   replayer.h      plays one back and names the first frame that differs
#include "recorder.h"
#include "recording.h"
#include "replayer.h"
#include "run_options.h"
#include "scene_hash.h"
