#pragma once
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Ref.h"

// The rows (or tiles) that one page shows, each with the record it stands for. A page keeps
// its own list, so clearing it removes every row it ever built, whatever became of the
// records since (a record left the list, the quiz was replaced, another page bound it).
template <class Record> class PageRows {
  public:
    // Binds a freshly made row to its record.
    void add(engine::GameObject& row, const std::shared_ptr<Record>& record) {
        record->boundUI = &row;
        rows_.push_back({engine::Ref<engine::GameObject>(&row), record});
    }

    // Hides and destroys every row; a record that this page's row showed is shown nowhere.
    void clear() {
        auto rows = std::move(rows_);
        rows_.clear();
        for (auto& [row, record] : rows) {
            engine::GameObject* r = row.get();
            if (!r) continue;
            if (auto rec = record.lock(); rec && rec->boundUI.get() == r) rec->boundUI.reset();
            r->setActive(false);
            r->destroy();
        }
    }

    // The row of this page that shows record, or nullptr.
    engine::GameObject* rowOf(const Record& record) const {
        for (auto& [row, rec] : rows_)
            if (rec.lock().get() == &record && row.get()) return row.get();
        return nullptr;
    }

  private:
    struct Entry {
        engine::Ref<engine::GameObject> row;
        std::weak_ptr<Record> record;
    };
    std::vector<Entry> rows_;
};
