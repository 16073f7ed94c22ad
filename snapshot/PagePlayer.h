// TPagePlayer: the playback engine with a destination chosen by its user instead of fixed by
// the class, so that a tool can replay pages as the screen preview shows them (records meant
// only for printers left out) or as a printer gets them.
#pragma once

#include "snapshot/RPFPrint.h"

namespace snapshot {

class TPagePlayer final : public TFilePrinter {
public:
    explicit TPagePlayer(TDestination destination = rdPreview)
        : destination_(destination) {}

    TDestination DestinationKind() const override { return destination_; }

private:
    TDestination destination_;
};

} // namespace snapshot
