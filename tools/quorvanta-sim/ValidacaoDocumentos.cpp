#include "ValidacaoDocumentos.h"

#include "RotasServico.h"

#include <cstdint>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

using T = TTipoCampo;

const char* const Obrigatorio = "CAMPO_OBLIGATORIO";
const char* const Invalido = "CAMPO_INVALIDO";

const char* const DescontoCombo = "DescXLineaCombo";
const char* const DescontoManual = "BonifImporteManual";

// Members of a "detalles" entry of a ticket.
const std::vector<TCampo> CamposDetalhe = {
    {"codigoTipoDetalle", T::Inteiro},
    {"codigoArticulo", T::Texto},
    {"codigoBarras", T::Texto},
    // The line with the part of an item sold outside its promotion has no description.
    {"descripcionArticulo", T::Texto, true},
    {"cantidad", T::Numero},
    {"importeUnitario", T::Numero},
    {"importe", T::Numero},
    {"descuento", T::Numero}, // a surcharge comes as a negative discount
    // Sent only when the line has discounts; never as an empty list.
    {"descuentos", T::Lista, true},
};

// Members of a "descuentos" entry of a detail.
const std::vector<TCampo> CamposDesconto = {
    {"idDescuento", T::Inteiro},
    {"idPromocion", T::Inteiro, true}, // required in a combo discount, checked apart
    {"importeDescuento", T::Numero},
    {"tipoDescuento", T::Texto},
};

// Members of a "pagos" entry of a ticket.
const std::vector<TCampo> CamposPagamento = {
    {"importe", T::Numero},
    {"codigoTipoPago", T::Inteiro},
    // The payment that balances the ticket's total has no description.
    {"descripcionFormaPago", T::Texto, true},
};

bool TipoConfere(const json& Valor, TTipoCampo Tipo) {
    switch (Tipo) {
    case TTipoCampo::Texto:
        return Valor.is_string();
    case TTipoCampo::Numero:
        return Valor.is_number();
    case TTipoCampo::Inteiro:
        return Valor.is_number_integer();
    case TTipoCampo::Booleano:
        return Valor.is_boolean();
    case TTipoCampo::Lista:
        return Valor.is_array();
    }
    return false;
}

// Thrown at the first fault and turned into the answer by ValidaDocumento.
[[noreturn]] void Recusa(const char* Codigo, std::string Campo) {
    throw TErroCampo{Codigo, std::move(Campo)};
}

std::string Membro(const std::string& Objeto, const std::string& Nome) {
    return Objeto.empty() ? Nome : Objeto + "." + Nome;
}

std::string Elemento(const std::string& Lista, std::size_t Indice) {
    return Lista + "[" + std::to_string(Indice) + "]";
}

void VerificaCampos(const json& Objeto, const std::vector<TCampo>& Campos,
                    const std::string& Caminho) {
    for (const auto& Campo : Campos) {
        const auto It = Objeto.find(Campo.Nome);
        if (It == Objeto.end()) {
            if (Campo.Opcional)
                continue;
            Recusa(Obrigatorio, Membro(Caminho, Campo.Nome));
        }
        if (!TipoConfere(*It, Campo.Tipo))
            Recusa(Invalido, Membro(Caminho, Campo.Nome));
    }
}

// Each entry of a list member must be an object with the given members; Extra checks
// what depends on more than one member.
template <typename TExtra>
void VerificaLista(const json& Lista, const std::string& Caminho, const std::vector<TCampo>& Campos,
                   TExtra Extra) {
    for (std::size_t I = 0; I < Lista.size(); ++I) {
        const std::string CaminhoItem = Elemento(Caminho, I);
        if (!Lista[I].is_object())
            Recusa(Invalido, CaminhoItem);
        VerificaCampos(Lista[I], Campos, CaminhoItem);
        Extra(Lista[I], CaminhoItem);
    }
}

// N digits from Inicio as a number, or -1 when any of them is not a digit.
int Digitos(const std::string& Texto, std::size_t Inicio, std::size_t N) {
    if (Inicio + N > Texto.size())
        return -1;
    int Valor = 0;
    for (std::size_t I = Inicio; I < Inicio + N; ++I) {
        if (Texto[I] < '0' || Texto[I] > '9')
            return -1;
        Valor = Valor * 10 + (Texto[I] - '0');
    }
    return Valor;
}

bool Separador(const std::string& Texto, std::size_t Posicao, char C) {
    return Posicao < Texto.size() && Texto[Posicao] == C;
}

// "yyyy-mm-dd" from the start of the text, naming a day that exists.
bool DiaValido(const std::string& Texto) {
    const int Ano = Digitos(Texto, 0, 4);
    const int Mes = Digitos(Texto, 5, 2);
    const int Dia = Digitos(Texto, 8, 2);
    if (Ano < 1 || Mes < 1 || Mes > 12 || Dia < 1 || !Separador(Texto, 4, '-') ||
        !Separador(Texto, 7, '-'))
        return false;
    static const int DiasNoMes[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool Bissexto = (Ano % 4 == 0 && Ano % 100 != 0) || Ano % 400 == 0;
    return Dia <= DiasNoMes[Mes - 1] + (Mes == 2 && Bissexto ? 1 : 0);
}

bool DataValida(const std::string& Texto) {
    return Texto.size() == 10 && DiaValido(Texto);
}

// "yyyy-MM-ddTHH:mm:ss.zzz" followed by "Z" or by the UTC offset as a sign and four
// digits (2020-05-22T14:03:09.000-0300).
bool MomentoValido(const std::string& Texto) {
    if (Texto.size() != 24 && Texto.size() != 28)
        return false;
    const int Hora = Digitos(Texto, 11, 2);
    const int Minuto = Digitos(Texto, 14, 2);
    const int Segundo = Digitos(Texto, 17, 2);
    if (!DiaValido(Texto) || !Separador(Texto, 10, 'T') || Hora < 0 || Hora > 23 ||
        !Separador(Texto, 13, ':') || Minuto < 0 || Minuto > 59 || !Separador(Texto, 16, ':') ||
        Segundo < 0 || Segundo > 59 || !Separador(Texto, 19, '.') || Digitos(Texto, 20, 3) < 0)
        return false;
    if (Texto.size() == 24)
        return Texto[23] == 'Z';
    const int HorasFuso = Digitos(Texto, 24, 2);
    const int MinutosFuso = Digitos(Texto, 26, 2);
    return (Texto[23] == '+' || Texto[23] == '-') && HorasFuso >= 0 && HorasFuso <= 23 &&
           MinutosFuso >= 0 && MinutosFuso <= 59;
}

void VerificaDescontos(const json& Descontos, const std::string& Caminho) {
    if (Descontos.empty())
        Recusa(Invalido, Caminho);
    VerificaLista(Descontos, Caminho, CamposDesconto, [](const json& D, const std::string& C) {
        const auto& Tipo = D["tipoDescuento"].get_ref<const std::string&>();
        if (Tipo != DescontoCombo && Tipo != DescontoManual)
            Recusa(Invalido, Membro(C, "tipoDescuento"));
        if (Tipo == DescontoCombo && !D.contains("idPromocion"))
            Recusa(Obrigatorio, Membro(C, "idPromocion"));
    });
}

void VerificaCupom(const json& Corpo) {
    if (!MomentoValido(Corpo["fechaOperacion"].get_ref<const std::string&>()))
        Recusa(Invalido, "fechaOperacion");
    const auto& Detalhes = Corpo["detalles"];
    VerificaLista(Detalhes, "detalles", CamposDetalhe, [](const json& D, const std::string& C) {
        const auto It = D.find("descuentos");
        if (It != D.end())
            VerificaDescontos(*It, Membro(C, "descuentos"));
    });
    if (Corpo["cantidadItems"].get<std::int64_t>() != static_cast<std::int64_t>(Detalhes.size()))
        Recusa(Invalido, "cantidadItems");
    VerificaLista(Corpo["pagos"], "pagos", CamposPagamento, [](const json&, const std::string&) {});
}

void VerificaDiaVendas(const json& Corpo) {
    if (!DataValida(Corpo["fechaVentas"].get_ref<const std::string&>()))
        Recusa(Invalido, "fechaVentas");
}

} // namespace

std::optional<TErroCampo> ValidaDocumento(const std::string& Endpoint, const json& Corpo) {
    try {
        // The top-level members first: the checks below rely on their types.
        VerificaCampos(Corpo, CamposObrigatorios(Endpoint), "");
        if (Endpoint == "movimientos")
            VerificaCupom(Corpo);
        else if (Endpoint == "cierresDiarios" || Endpoint == "cierresPromociones")
            VerificaDiaVendas(Corpo);
    } catch (const TErroCampo& Erro) {
        return Erro;
    }
    return std::nullopt;
}
