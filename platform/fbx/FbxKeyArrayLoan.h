#pragma once

// Lends the curves' key arrays to the document's records for as long as the
// loan lives, and gives them back when it ends. An hour of keys is tens of
// megabytes: moving the arrays instead of copying them keeps the export's
// memory near the size of the keys themselves.

#include "FbxDocumentBuilder.h"

namespace fbx {

class KeyArrayLoan {
public:
    explicit KeyArrayLoan(BuiltDocument &document);
    ~KeyArrayLoan();
    KeyArrayLoan(const KeyArrayLoan &) = delete;
    KeyArrayLoan &operator=(const KeyArrayLoan &) = delete;

private:
    struct Lent {
        AnimCurve *curve;
        std::vector<std::int64_t> *times;
        std::vector<float> *values;
    };
    std::vector<Lent> lent_;
};

} // namespace fbx
