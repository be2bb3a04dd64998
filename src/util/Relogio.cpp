#include "Relogio.h"

#include <QElapsedTimer>

namespace {

class TRelogioSistema : public IRelogio {
public:
    TRelogioSistema() { FInicio.start(); }
    QDateTime Agora() const override { return QDateTime::currentDateTime(); }
    qint64 TickCount() const override { return FInicio.elapsed(); }

private:
    QElapsedTimer FInicio;
};

} // namespace

const IRelogio& TRelogio::Atual() {
    static const TRelogioSistema Sistema;
    const IRelogio* R = FRelogio.load();
    return R ? *R : Sistema;
}
