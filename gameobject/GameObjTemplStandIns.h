// STAND-IN for the level's object templates, until they are built: of a template, a game object
// made from it reads the script name of its type and its own property set. The framework's object
// templates (GameObjTempl with its manager) replace this header.
#pragma once

class ZUvoGameObjectGenProps;

class GameObjTempl {
public:
    const char* typeName = nullptr;          // the script name of its game-object type; null: none
    ZUvoGameObjectGenProps* props = nullptr; // the template's own set; not owned; may be null
};
