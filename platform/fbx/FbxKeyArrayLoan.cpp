/*
 * Moves each placed curve's key times and values into the KeyTime and KeyValueFloat arrays of its
 * record in the Objects section, and moves them back when the loan is destroyed. A curve whose
 * record lacks either array is skipped and keeps its keys.
 */
#include "FbxKeyArrayLoan.h"

#include "FbxAnimCurve.h"

namespace fbx {

namespace {

// Gives the first value of the first child named `name` that has values, as a vector of T. It
// returns nullptr when there is no such child or when that value holds another type.
template <class T> std::vector<T> *arrayOf(Record &curveRecord, const char *name) {
    for (Record &child : curveRecord.children) {
        if (child.name == name && !child.values.empty())
            return std::get_if<std::vector<T>>(&child.values.front());
    }
    return nullptr;
}

} // namespace

KeyArrayLoan::KeyArrayLoan(BuiltDocument &document) {
    Record &objects = document.sections.at(document.objectsSection);
    lent_.reserve(document.curves.size());
    for (const BuiltDocument::CurvePlace &place : document.curves) {
        Record &record = objects.children.at(place.objectIndex);
        Lent lent{place.curve, arrayOf<std::int64_t>(record, "KeyTime"),
                  arrayOf<float>(record, "KeyValueFloat")};
        if (!lent.times || !lent.values)
            continue;
        *lent.times = std::move(lent.curve->times_);
        *lent.values = std::move(lent.curve->values_);
        lent_.push_back(lent);
    }
}

KeyArrayLoan::~KeyArrayLoan() {
    for (const Lent &lent : lent_) {
        lent.curve->times_ = std::move(*lent.times);
        lent.curve->values_ = std::move(*lent.values);
    }
}

} // namespace fbx
