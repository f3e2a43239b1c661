// STAND-IN for the player-location node of its own work, until that node type is built: the one
// operation the game instance calls on it. Node::asPlayerLocation answers it; the player-location
// node class replaces this header.
#pragma once

class PlayerLocationStub {
public:
    // Puts the player at the location (its position, rotation and cell).
    virtual void apply() = 0;

protected:
    ~PlayerLocationStub() = default;
};
