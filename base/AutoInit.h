// Auto-init objects: prepared objects whose Init runs at module start (when
// the module's start-up runs the list) and whose Exit runs at module
// shut-down. Each is registered by a static initialiser of its unit; the
// process-wide list owns them.
#ifndef BASE_AUTOINIT_H
#define BASE_AUTOINIT_H

#include <cstddef>

namespace vbs {

class AutoInitBase {
public:
    AutoInitBase() = default;
    // Frees only the auto-init object itself.
    virtual ~AutoInitBase();
    AutoInitBase(const AutoInitBase&) = delete;
    AutoInitBase& operator=(const AutoInitBase&) = delete;

    // Creates the prepared object when none exists.
    virtual void Init() = 0;
    // Deletes what Init created.
    virtual void Exit() = 0;

    // Appends `object` (heap, not null) to the auto-init list, which takes
    // ownership. Returns the object.
    static AutoInitBase* Register(AutoInitBase* object);
    // Init of every registered object, in order of registration.
    static void InitAll();
    // Exit and deletion of every registered object, last registered first;
    // the list is then forgotten.
    static void ExitAll();
    // Number of registered objects.
    static std::size_t Count();
};

// Prepares one T: Init creates a T (default-constructed) when none exists,
// Exit deletes it. Types whose preparation is more than `new T` do that work
// in T's constructor and destructor.
template <typename T>
class AutoInit : public AutoInitBase {
public:
    ~AutoInit() override = default;
    void Init() override
    {
        if (!mpObject)
            mpObject = new T();
    }
    void Exit() override
    {
        delete mpObject;
        mpObject = nullptr;
    }
    T* Get() const { return mpObject; }

private:
    T* mpObject = nullptr;
};

}  // namespace vbs

#endif  // BASE_AUTOINIT_H
