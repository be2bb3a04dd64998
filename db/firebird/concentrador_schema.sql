-- Till concentrator stand-in: the one table the promotion-quantity correction tool reads.
-- One row per event a till registered; items are MOV_TPO_REGISTRO = 1, a row the till
-- cancelled carries '*' in MOV_FLAG_C. The concentrator knows no store: each store has its own.

CREATE TABLE TB_PDV_MOVOUTRA (
    MOV_ID                 INTEGER NOT NULL,
    MOV_ECF                INTEGER NOT NULL,
    MOV_COO                INTEGER NOT NULL,
    MOV_DT_MOVIMENTO       DATE NOT NULL,
    MOV_DTHR_REGISTRO      TIMESTAMP NOT NULL,
    MOV_TPO_REGISTRO       INTEGER NOT NULL,
    MOV_FLAG_C             CHAR(1),
    PRO_COD_BARRA          VARCHAR(13),
    MOV_QTDE               NUMERIC(15,3),
    MOV_DESCONTO_ITEM      NUMERIC(15,2),
    MOV_DESCONTO_CUPOM     NUMERIC(15,2),
    MOV_QTDE_QUORVANTA     INTEGER,
    PRQ_COD_QUORVANTA      INTEGER,
    PRQ_ID                 INTEGER,
    CONSTRAINT PK_TB_PDV_MOVOUTRA PRIMARY KEY (MOV_ID)
);

CREATE INDEX IX_TB_PDV_MOVOUTRA_DIA ON TB_PDV_MOVOUTRA (MOV_DT_MOVIMENTO);
