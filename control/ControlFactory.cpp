/*
 * Keeps a map from control names to create functions, filled by two static registrars here and
 * read by createControl. Storing and looking up both go through controlKey, so a name longer than
 * the limit still finds its own entry.
 */
#include "control/ControlFactory.h"

#include "control/ZUvoBipedControl.h"

namespace {

// The key of a name: its first kControlNameLength characters; a null name is the empty key.
std::string controlKey(const char* name)
{
    const char* text = name ? name : "";
    std::size_t length = 0;
    // The length is tested before the character, so nothing past the first 79 characters is read.
    while (length < std::size_t(kControlNameLength) && text[length])
        ++length;
    return std::string(text, length);
}

template <typename Control> ZUvoCritterControl* createOne()
{
    return new Control;
}

struct ControlTypeRegistrar {
    ControlTypeRegistrar(const char* name, ControlCreateFn create) { registerControlFactory(name, create); }
};

const ControlTypeRegistrar bipedControlType("ZUvoBipedControl", &createOne<ZUvoBipedControl>);
const ControlTypeRegistrar dummyControlType("DummyControl", &createOne<Control_Dummy>);

// Binding this reference runs classRecord during static initialisation, so the record is built
// then and not at the first getClassRecord call.
[[maybe_unused]] const fw::RTTI& dummyRecord = Control_Dummy::classRecord();

} // namespace

void ControlFactoryRegistry::add(const char* name, ControlCreateFn create)
{
    types[controlKey(name)] = create;
}

ZUvoCritterControl* ControlFactoryRegistry::create(const char* name) const
{
    const auto found = types.find(controlKey(name));
    // A null create function can be registered, so the entry is tested as well as found.
    return found != types.end() && found->second ? found->second() : nullptr;
}

ControlFactoryRegistry& controlFactoryRegistry()
{
    static ControlFactoryRegistry registry;
    return registry;
}

void registerControlFactory(const char* name, ControlCreateFn create)
{
    controlFactoryRegistry().add(name, create);
}

ZUvoCritterControl* createControl(const char* name)
{
    return controlFactoryRegistry().create(name);
}

const fw::RTTI& Control_Dummy::classRecord()
{
    static const fw::RTTI record("Control_Dummy", "zuvo::ZUvoCritterControl");
    return record;
}
