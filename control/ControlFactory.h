// Control types by name: a character's species names the type of its control, and the character
// creates the control by that name at set-up. Each type enters its create function once, from a
// static registrar, before the program's entry point; afterwards the registry only answers.
// Also the do-nothing control.
#pragma once

#include "body/ZUvoCritterControl.h"

#include <map>
#include <string>

using ControlCreateFn = ZUvoCritterControl* (*)();

// Names are kept to kControlNameLength characters and matched byte by byte, case-sensitive.
constexpr int kControlNameLength = 79;

class ControlFactoryRegistry {
public:
    // A second registration of the same key replaces the first.
    void add(const char* name, ControlCreateFn create);
    // A new control of the named type; null for an unknown or null name, reporting nothing.
    ZUvoCritterControl* create(const char* name) const;

private:
    std::map<std::string, ControlCreateFn> types; // keys already cut
};

// The process-wide registry, made on first use so static registrars may run in any order.
ControlFactoryRegistry& controlFactoryRegistry();

void registerControlFactory(const char* name, ControlCreateFn create);
ZUvoCritterControl* createControl(const char* name);

// The control of a character that must not move: every request is ignored and its update does
// nothing; stop and reset still ask for animation 0.
class Control_Dummy : public ZUvoCritterControl {
public:
    ~Control_Dummy() override = default;
    void update(f32 dt) override { (void)dt; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }

    // "Control_Dummy" under "zuvo::ZUvoCritterControl".
    static const fw::RTTI& classRecord();
};
