// The default Spanish texts, text for text as the English set (see texts_english.cpp).
#include "builder/default_texts.h"

namespace {

// Welcome page texts. Each {title} marks where the product's title is put in. The third text wraps
// its heading in <fontsize=12> and <b> tags, which a translation has to keep and close in reverse
// order. The trailing empty string stays so the list keeps its full length.
const char* const kWelcome[] = {
    "Bienvenido al programa de instalación de {title}",
    "Este asistente instala {title} en su equipo.",
    "<fontsize=12><b>Bienvenido al programa de instalación de {title}</b></font>",
    "Este asistente le guiará durante la instalación de {title}.\n\n"
    "Se recomienda cerrar todos los demás programas antes de continuar.",
    "Haga clic en Siguiente para continuar o en Cancelar para salir del programa de instalación.",
    "",
};

// Information page texts. Only the first three have wording; the three empty strings still count
// as entries, so the list stays as long as its counterparts in the other sets.
const char* const kInformation[] = {
    "Información",
    "Lea la siguiente información importante antes de continuar.",
    "Cuando haya leído la información sobre {title}, haga clic en Siguiente para continuar.",
    "",
    "",
    "",
};

// License page texts. The two choices put '&' before c and N, two different letters, so each
// choice keeps its own keyboard shortcut in the Windows manner.
const char* const kAgreement[] = {
    "Acuerdo de licencia",
    "Lea atentamente el siguiente acuerdo de licencia.",
    "Debe aceptar los términos de este acuerdo antes de instalar {title}.",
    "Aquí figura el acuerdo de licencia de {title}.",
    "A&cepto el acuerdo",
    "&No acepto el acuerdo",
};

// Folder page texts. The last three label the needed and the available space. "%d MB" takes one
// integer, so a value of 42 shows as "42 MB": a whole number of megabytes, never a fraction.
const char* const kFolder[] = {
    "Elegir la carpeta de instalación",
    "Elija la carpeta en la que se instalará {title}.",
    "El programa de instalación instalará {title} en la siguiente carpeta. Para instalarlo "
    "en otra carpeta, escriba su nombre o haga clic en el botón para buscarla.",
    "Haga clic en Siguiente para continuar.",
    "",
    "",
    "Espacio necesario:",
    "Espacio disponible:",
    "%d MB",
};

// Ready page texts. The fourth takes the destination folder through %s, after a line break and a
// four-space indent, so "C:\App" would appear indented on its own line.
const char* const kConfirmation[] = {
    "Listo para instalar",
    "El programa de instalación está listo para instalar {title} en su equipo.",
    "El programa de instalación dispone de toda la información necesaria para instalar {title}.",
    "Carpeta de destino:\n    %s",
    "Haga clic en Instalar para comenzar la instalación, o en Atrás para revisar o cambiar "
    "la configuración.",
    "",
};

// Progress page texts. The first four belong to copying files, and the last two to the phase in
// which files are downloaded.
const char* const kProgress[] = {
    "Instalando",
    "Espere mientras el programa de instalación instala {title} en su equipo.",
    "Instalando:",
    "El programa de instalación está copiando los archivos de {title}.",
    "Descargando archivos",
    "El programa de instalación está descargando los archivos necesarios. Espere, por favor.",
};

// Finish page texts, eleven in all. The failure text puts its reason after a line break through
// %s. '&' marks the access keys of the two options (V and E). The tenth entry is empty but still
// occupies its position before the text about undone changes.
const char* const kFinish[] = {
    "Finalizando la instalación de {title}",
    "La instalación ha finalizado.",
    "<fontsize=12><b>Finalizando la instalación de {title}</b></font>",
    "El programa de instalación ha terminado de instalar {title} en su equipo.",
    "Haga clic en Siguiente para cerrar el programa de instalación.",
    "El programa de instalación no pudo completar la instalación:\n%s",
    "&Ver la documentación",
    "&Ejecutar {title}",
    "Para completar la instalación de {title}, el programa de instalación debe reiniciar el "
    "equipo. ¿Desea reiniciarlo ahora?",
    "",
    "El programa de instalación ha deshecho los cambios que había realizado en su equipo.",
};

// Messages looked up by the number written beside each. The empty slots 2, 3, 6, 8 and 9 must
// stay, or every later message would shift to the wrong number. Texts 10, 16 to 19, 21, 22, 29, 30
// and 32 to 34 each take one %s, and 28 takes one %d.
const char* const kMessages[] = {
    /* 0 */ "Instalación de {title}",
    /* 1 */ "Elija la carpeta en la que se instalará {title}:",
    /* 2 */ "",
    /* 3 */ "",
    /* 4 */ "Comprobando la carpeta y el espacio libre en disco...",
    /* 5 */ "El nombre de la carpeta no es válido o no se puede crear la carpeta. Elija otra carpeta.",
    /* 6 */ "",  // no question before the install folder is made
    /* 7 */
    "Algunos de los archivos que el programa de instalación debe reemplazar están protegidos "
    "contra escritura. ¿Desea sobrescribirlos de todos modos?",
    /* 8 */ "",
    /* 9 */ "",
    /* 10 */ "Otro programa está usando el archivo %s. Cierre ese programa e inténtelo de nuevo.",
    /* 11 */
    "No hay suficiente espacio libre en disco para la instalación. ¿Desea instalar de todos "
    "modos?",
    /* 12 */ "No hay suficiente memoria para completar la instalación.",
    /* 13 */ "¿Realmente desea detener la instalación?",
    /* 14 */ "¿Realmente desea salir del programa de instalación?",
    /* 15 */ "La instalación de {title} no se completó.",
    /* 16 */ "No se puede abrir el archivo %s.",
    /* 17 */ "No se puede crear el archivo %s.",
    /* 18 */ "El archivo %s está dañado o no se puede leer.",
    /* 19 */ "No se puede escribir en el archivo %s.",
    /* 20 */ "El disco está lleno.",
    /* 21 */
    "La suma de comprobación del archivo %s no coincide. Es posible que el archivo de "
    "instalación esté dañado.",
    /* 22 */ "Se denegó el acceso a %s.",
    /* 23 */ "Actualizado",
    /* 24 */ "Eliminado",
    /* 25 */ "Instalado",
    /* 26 */ "No se puede eliminar",
    /* 27 */ "No se puede reemplazar",
    /* 28 */ "Inserte el disco %d y haga clic en Aceptar.",
    /* 29 */
    "El archivo %s de su equipo es más reciente que el que el programa de instalación quiere "
    "instalar. ¿Desea reemplazarlo de todos modos?",
    /* 30 */
    "El archivo %s de su equipo es de un idioma distinto del que el programa de instalación "
    "quiere instalar. ¿Desea reemplazarlo?",
    /* 31 */
    "Los datos de instalación están dañados o incompletos. Obtenga una nueva copia del "
    "archivo de instalación.",
    /* 32 */ "Los datos del archivo %s están dañados. ¿Desea continuar de todos modos?",
    /* 33 */ "¿Desea ejecutar %s ahora?",
    /* 34 */ "¿Desea abrir %s ahora?",
    /* 35 */ "Falta un archivo necesario para la instalación.",
};

// Button captions by position, seven entries. Position 4 is empty, and "Cancelar" appears twice,
// at 2 and 5, both without an access key.
const char* const kButtons[] = {
    "< &Atrás", "&Siguiente >", "Cancelar", "&Instalar", "", "Cancelar", "&Reiniciar",
};

// Language selection page texts: the first three have wording, and the empty ones keep the list at
// six entries.
const char* const kLanguage[] = {
    "Seleccione el idioma de instalación",
    "Elija el idioma que se usará durante la instalación.",
    "Seleccione el idioma que desea usar durante la instalación:",
    "",
    "",
    "",
};

// The uninstaller's texts (record 4660), by UninstallerText index.
const char* const kUninstaller[] = {
    "{title}",
    "¿Desea eliminar {title} y todos sus componentes?",
    "Eliminando {title}...",
    "{title} se eliminó de su equipo.",
    "{title} se eliminó. Algunos archivos se eliminarán cuando se reinicie Windows.",
    "{title} se eliminó, pero algunos elementos no se pudieron eliminar. Puede eliminarlos "
    "usted mismo.",
    "El registro de desinstalación de {title} está dañado. No se eliminó nada.",
    "No se completó ninguna instalación con este desinstalador, por lo que no hay nada que eliminar.",
};
// Checked at compile time: adding or removing an uninstaller text stops the build until the count
// agrees with kUninstallerTextCount.
static_assert(sizeof kUninstaller / sizeof *kUninstaller == kUninstallerTextCount,
              "one text for every index the uninstaller knows");

}  // namespace

// The exported set holds an English name, a native name, two numeric fields, thirteen list slots
// in a fixed order and the uninstaller list. Three slots are written as a null pointer with a zero
// count and hold no texts; the others wrap the arrays above through TextList.
const DefaultTextSet kSpanishTexts = {
    "Spanish",
    "Español",
    0x0C0A,
    1252,
    {TextList(kWelcome),
     TextList(kInformation),
     TextList(kAgreement),
     TextList(kFolder),
     TextList(kConfirmation),
     TextList(kProgress),
     TextList(kFinish),
     TextList(kMessages),
     TextList(kButtons),
     {nullptr, 0},
     TextList(kLanguage),
     {nullptr, 0},
     {nullptr, 0}},
    TextList(kUninstaller),
};
