/*
 * Turns tables of generated sounds into catalogs of categories, and makes the menu's separate
 * clips. Catalog clips are deferred: filling a catalog stores just the generator, and the samples
 * are made on first load. The separate clips are synthesised at once, when their function is
 * called. builtInSoundsReady reads the catalogs through Globals, not through the objects passed to
 * the fill functions.
 */
#include "scene/Catalogs.h"

#include <string>

#include "scene/sounds/CatalogSounds.h"
#include "scene/sounds/MenuSounds.h"

namespace catalogs {

namespace {

// The clip has one channel, so the number of samples is also its length.
std::shared_ptr<engine::AudioClip> clipOf(const std::string& name, const sounds::Samples& s) {
    auto clip = engine::AudioClip::create(name, static_cast<int>(s.size()), 1, sounds::kSampleRate);
    clip->setData(s, 0);
    return clip;
}

// A clip whose samples are made the first time they are needed.
std::shared_ptr<engine::AudioClip> deferredClip(const std::string& name,
                                                sounds::Samples (*generate)()) {
    // Created with length 0; the real length is known only once the generator has run and assign
    // has stored its samples.
    return engine::AudioClip::createDeferred(name, 0, 1, sounds::kSampleRate,
                                             [generate](engine::AudioClip& clip) {
                                                 clip.assign(generate(), 1, sounds::kSampleRate);
                                                 return true;
                                             });
}

void fill(DefaultCatalog& catalog, const std::vector<sounds::CatalogSound>& table) {
    // Filling again replaces the old content instead of adding to it.
    catalog.subsec.clear();
    for (const auto& s : table) {
        // Only the last category is compared, so the rows of one category must stand together in
        // the table: rows A, A, B, A give three categories, with A appearing twice.
        if (catalog.subsec.empty() || catalog.subsec.back().catName != s.category) {
            DefaultSubsection sub;
            sub.catName = std::string(s.category);
            sub.catColor = {s.color.r, s.color.g, s.color.b, s.color.a};
            catalog.subsec.push_back(std::move(sub));
        }
        DefaultQuestion q;
        q.soundName = std::string(s.name);
        q.uniqueID = s.uniqueID;
        // The cast is unchecked, so the table's numbers have to match the values of the enum.
        q.diffy = static_cast<Globals::Difficulty>(s.difficulty);
        q.sound = deferredClip(q.soundName, s.generate);
        catalog.subsec.back().questionList.push_back(std::move(q));
    }
}

} // namespace

void fillDefaultCatalog(DefaultCatalog& catalog) {
    fill(catalog, sounds::defaultCatalogSounds());
}
void fillSecretCatalog(DefaultCatalog& catalog) {
    fill(catalog, sounds::secretCatalogSounds());
}

// A catalog that is not set and a sound without a clip are both passed over, so they do not hold
// the answer at false.
bool builtInSoundsReady() {
    for (auto* cat : {Globals::defaultCat.get(), Globals::secretCat.get()}) {
        if (!cat) continue;
        for (auto& sub : cat->subsec)
            for (auto& q : sub.questionList)
                if (q.sound && !q.sound->isReady()) return false;
    }
    return true;
}

std::shared_ptr<engine::AudioClip> newSoundClip() {
    return clipOf("NewSound", sounds::newSoundChime());
}
std::shared_ptr<engine::AudioClip> emptySoundClip() {
    return clipOf("EmptySound", sounds::emptySound());
}
std::shared_ptr<engine::AudioClip> backgroundMusicClip() {
    return clipOf("BackgroundMusic", sounds::backgroundMusic());
}

} // namespace catalogs
