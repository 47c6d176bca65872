/*
 * Puts a card's sprite on its "Image" child at creation and switches the card's model on when
 * asked.
 */
#include "armory/Weapon_Card.h"

#include "engine/log.h"
#include "engine/ui.h"

void Weapon_Card::OnCreate() {
  eng::Transform* child = GetTransform().Find("Image");
  eng::Image* image = child ? child->Object().GetComponent<eng::Image>() : nullptr;
  // Covers both a missing child and a child without an image.
  if (!image) {
    eng::Log::Error("Weapon_Card " + Object().Name() + " has no \"Image\" child with an image");
    return;
  }
  image->sprite = weapon_image;
}

void Weapon_Card::ShowWeapon() { weapon_object->SetActive(true); }
