/*
 * Pairs each clip's destination with its generator and runs the pairs as parallel jobs, so no clip
 * needs another's result.
 */
#include "scene/sounds/SceneSounds.h"

#include "engine/Parallel.h"
#include "scene/sounds/CatalogSounds.h"
#include "scene/sounds/MenuSounds.h"

namespace sounds {

SceneSounds synthesizeSceneSounds() {
    SceneSounds out;
    const auto& defaults = defaultCatalogSounds();
    const auto& secrets = secretCatalogSounds();
    // Both catalogs get their final size before any job takes an element's address; growing them
    // later could move the elements and leave the job pointers dangling.
    out.defaultCatalog.resize(defaults.size());
    out.secretCatalog.resize(secrets.size());

    // The music is the longest job: it goes first so that the others fill in around it.
    std::vector<std::pair<Samples*, Samples (*)()>> jobs = {
        {&out.music, backgroundMusic}, {&out.newSound, newSoundChime}, {&out.empty, emptySound}};
    for (size_t i = 0; i < defaults.size(); ++i)
        jobs.emplace_back(&out.defaultCatalog[i], defaults[i].generate);
    for (size_t i = 0; i < secrets.size(); ++i)
        jobs.emplace_back(&out.secretCatalog[i], secrets[i].generate);

    // Each job writes to its own destination, so the loop needs no lock.
    engine::parallelFor(0, jobs.size(), 1, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            *jobs[i].first = jobs[i].second();
    });
    return out;
}

} // namespace sounds
