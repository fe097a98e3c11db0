#pragma once
// The resource repository: finds, loads and releases resources by id.

namespace KES {

class KC_REPOSITORY {
public:
    KC_REPOSITORY();
    virtual ~KC_REPOSITORY();
    // Releases one reference of the resource whose loaded object is `data`.
    virtual void ReleaseByData(void* data);
};

extern KC_REPOSITORY* g_Repository;

}  // namespace KES
