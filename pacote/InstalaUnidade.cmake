# Writes kelquorvanta-agendado.service with the executable's installed path and
# installs it among the system's units. One written copy per prefix, so that a package
# and a plain installation made from one build folder never share it.
set(KQ_BINDIR_UNIDADE "${CMAKE_INSTALL_PREFIX}/${KQ_BINDIR}")
string(MD5 KQ_CHAVE_PREFIXO "${KQ_BINDIR_UNIDADE}")
set(KQ_UNIDADE_SAIDA "${KQ_UNIDADE_PASTA}/${KQ_CHAVE_PREFIXO}/kelquorvanta-agendado.service")
configure_file("${KQ_UNIDADE_MODELO}" "${KQ_UNIDADE_SAIDA}" @ONLY)
file(INSTALL "${KQ_UNIDADE_SAIDA}" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
