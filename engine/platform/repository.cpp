#include "engine/platform/repository.h"

namespace KES {

KC_REPOSITORY* g_Repository = nullptr;

KC_REPOSITORY::KC_REPOSITORY() {}
KC_REPOSITORY::~KC_REPOSITORY() {}
void KC_REPOSITORY::ReleaseByData(void*) {}

}  // namespace KES
