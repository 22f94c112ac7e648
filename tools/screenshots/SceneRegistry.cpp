/*
 * Keeps scenes in a function-local static list, made on first use, so registrations during static
 * initialisation find it ready.
 */
#include "SceneRegistry.h"

namespace SceneRegistry {

namespace {

std::vector<Scene> &scenes()
{
    static std::vector<Scene> registered;
    return registered;
}

} // namespace

void add(Scene scene)
{
    scenes().push_back(std::move(scene));
}

const std::vector<Scene> &all()
{
    return scenes();
}

} // namespace SceneRegistry
