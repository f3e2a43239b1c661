// Dispatch frames: the base of every behaviour. The frames of one frame stack form a singly linked
// chain from the stack's top frame down; only the top frame of a stack runs.
#pragma once

#include <cstddef>

class DispatchFrame;
struct ObjectMessage; // the game objects' message record

// What a frame needs of the stack that holds it. The frame-stack machinery (rings of stacks, the
// dispatcher, weak references to a stack) extends this.
class FrameStack {
public:
    DispatchFrame* top = nullptr; // null when the stack is empty
};

class DispatchFrame {
public:
    DispatchFrame() = default;
    DispatchFrame(const DispatchFrame&) = delete;
    DispatchFrame& operator=(const DispatchFrame&) = delete;
    // Unlinks the frame from its stack's chain, wherever it lies; a frame in no stack touches none.
    virtual ~DispatchFrame();

    virtual int tick() = 0; // the result code the dispatcher acts on
    virtual void suspend() {}
    virtual void resume() {}
    virtual bool handleMessage(const ObjectMessage*) { return false; }
    virtual const char* getName() const; // behaviours answer their own names

    // Frames live on the process heap, zero-filled.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    DispatchFrame* next = nullptr; // the frame below this one in the same stack
    FrameStack* stack = nullptr;   // not owned; null while the frame is in no stack
};
