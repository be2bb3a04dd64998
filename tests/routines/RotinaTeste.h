#pragma once

// A routine class run as the routine step runs it: its source query opened for one
// store, then its Execute, waited for until the engine completes.
#include "ProcessoTeste.h"
#include "data/Query.h"

#include <functional>
#include <memory>

template <typename TRotina> class RotinaTeste : public ProcessoTeste {
protected:
    RotinaTeste(const QList<TLojaTeste>& Lojas, const QString& SqlFonte,
                const TServidorFirebird* Servidor = nullptr)
        : ProcessoTeste(Lojas, Servidor) {
        Fonte = std::make_unique<TQuery>(Ambiente.Banco().Cnx(), SqlFonte);
    }
    // The workers read the source to their last record: a case that ends early (a
    // failed assertion, an exception) lets them finish before the source goes.
    ~RotinaTeste() override { TProcesso::AguardaConclusao(20000); }

    void Abre(int CodLoja) {
        Fonte->Close();
        Fonte->SetMacro(QStringLiteral("COD_LOJA"), QStringLiteral(" = %1").arg(CodLoja));
        if (AntesDeAbrir)
            AntesDeAbrir(*Fonte);
        Fonte->Open();
    }

    void Envia(int CodLoja, int NumThreads = 5) {
        Abre(CodLoja);
        Apos = 0;
        TRotina::Execute(NumThreads, Fonte->RecordCount(), *Fonte, [this] { ++Apos; });
        ASSERT_TRUE(TProcesso::AguardaConclusao(20000));
        ASSERT_EQ(Apos, 1);
    }

    // Rows of a query, each as "column=value" joined by "|".
    QStringList Linhas(const QString& Sql) {
        TQuery Q(Ambiente.Banco().Cnx(), Sql);
        Q.Open();
        QStringList R;
        for (int I = 0; I < Q.RecordCount(); ++I) {
            QStringList Campos;
            for (const QString& C : Q.Campos())
                Campos << C + u'=' + Q.Texto(I, C);
            R << Campos.join(u'|');
        }
        return R;
    }

    std::unique_ptr<TQuery> Fonte;
    // What the routine's step sets on the source besides the store (day, macros).
    std::function<void(TQuery&)> AntesDeAbrir;
    int Apos = 0;
};
