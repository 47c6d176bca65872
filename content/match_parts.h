#pragma once
// Pieces the match's content files build alike.
#include <string>

#include "engine/engine.h"
#include "engine/modules/render.h"

class MoveCamera;

namespace content {

// A child object of `parent` that draws a primitive shape of that size and colour, placed and
// turned (Euler degrees) in the parent's space: a piece of a machine's model.
eng::SceneObject& AddPiece(eng::Engine& engine, eng::Transform& parent, const std::string& name,
                           eng::PrimitiveShape shape, eng::Vec3 at, eng::Vec3 size, eng::Color color,
                           eng::Vec3 euler = eng::Vec3(0));

// A mesh of the given shape and colour with a material of its own, named after the object.
eng::MeshRenderer& AddMesh(eng::SceneObject& object, eng::PrimitiveShape shape, eng::Color color);

// The touch look area ("LookArea", invisible) with its finger marker ("TouchPointer") on a
// canvas; the returned MoveCamera reads drags on it.
MoveCamera& AddLookArea(eng::SceneObject& canvas, eng::Vec2 position, eng::Vec2 size);

}  // namespace content
