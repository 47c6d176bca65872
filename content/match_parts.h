#pragma once
// Pieces the match's content files build alike.
#include "engine/engine.h"
#include "engine/modules/render.h"

class MoveCamera;

namespace content {

// A mesh of the given shape and colour with a material of its own, named after the object.
eng::MeshRenderer& AddMesh(eng::SceneObject& object, eng::PrimitiveShape shape, eng::Color color);

// The touch look area ("LookArea", invisible) with its finger marker ("TouchPointer") on a
// canvas; the returned MoveCamera reads drags on it.
MoveCamera& AddLookArea(eng::SceneObject& canvas, eng::Vec2 position, eng::Vec2 size);

}  // namespace content
