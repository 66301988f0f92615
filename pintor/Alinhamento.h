// The core's horizontal alignments as Qt's.
#pragma once

#include <Qt>

#include "reports/Paginas.h"

namespace gui {

// Maps each core alignment to Qt's horizontal flag alone, leaving the vertical one to the caller;
// Esquerda and unlisted values both give AlignLeft.
inline Qt::Alignment alinhamentoDe(reports::Alinhamento a) {
    switch (a) {
        case reports::Alinhamento::Centro:
            return Qt::AlignHCenter;
        case reports::Alinhamento::Direita:
            return Qt::AlignRight;
        case reports::Alinhamento::Esquerda:
            break;
    }
    return Qt::AlignLeft;
}

}  // namespace gui
