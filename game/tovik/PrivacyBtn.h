#pragma once
// Marks the privacy button in a scene; it has no behaviour of its own.
#include "engine/engine.h"

class PrivacyBtn : public eng::Component {};
