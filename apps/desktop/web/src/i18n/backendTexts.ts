// The English of the backend's own texts: the shapes its messages take (with
// the file name or page number as a placeholder, and the reason as a text of
// its own) and the reasons it words system failures with. Data only; the
// shapes are read by backendMessage.ts.

/** Message shapes of the backend, most specific first. */
export const BACKEND_SHAPES_EN: Readonly<Record<string, string>> = {
  "не удалось сохранить «{name}»: {reason}": "could not save “{name}”: {reason}",
  "не удалось открыть файл: {reason}": "could not open the file: {reason}",
  "файл «{name}» изменила другая программа, пока он был открыт: закройте вкладку и откройте файл заново":
    "another program changed “{name}” while it was open: close the tab and open the file again",
  "файл повреждён или не является PDF: страница {page} повреждена, её не удаётся прочитать":
    "the file is damaged or is not a PDF: page {page} is damaged and cannot be read",
  "файл повреждён или не является PDF: {reason}": "the file is damaged or is not a PDF: {reason}",
  "страница {page} не существует (в документе {count})": "page {page} does not exist (the document has {count})",
  "страница {page} повреждена, её не удаётся прочитать": "page {page} is damaged and cannot be read",
  "страница {page} рисуется дольше {seconds} с": "page {page} takes longer than {seconds} s to draw",
  "PDFium не инициализирован: {reason}": "the PDF engine did not start: {reason}",
  "ошибка PDFium: {detail}": "the PDF engine failed: {detail}",
  "не удалось загрузить библиотеку: {name} ({detail})": "the library could not be loaded: {name} ({detail})",
  "в библиотеке нет функции {name} ({detail})": "the library has no function {name} ({detail})",
  "на странице нет объекта {index} (всего {count})": "the page has no object {index} (it has {count})",
  "на странице нет объекта {index}": "the page has no object {index}",
  "документ {id} уже закрыт": "document {id} is already closed",
  "файл «{name}» изменился на диске после открытия; откройте его заново":
    "the file “{name}” changed on the disk after it was opened; open it again",
  "не удалось собрать страницы из «{name}»: {reason}": "the pages of “{name}” could not be put together: {reason}",
  "не удалось собрать страницы документа: {reason}": "the pages of the document could not be put together: {reason}",
  "не удалось зашифровать сохранённый документ так же, как исходный: {reason}":
    "the saved document could not be encrypted as the original was: {reason}",
  "в наборе нет исходного документа {id}": "the set has no source document {id}",
  "в наборе нет подписи {id}": "the set has no signature {id}",
  "не удалось убрать из файла текст под замазкой на странице {page}: он лежит во вложенном объекте, который не удалось прочитать":
    "the text under the redaction on page {page} could not be taken out of the file: it lies inside a nested object that could not be read",
  "шрифт нельзя встроить в PDF ({reason}); выберите другой шрифт":
    "the font cannot be embedded in a PDF ({reason}); choose another font",
  "файл шрифта слишком велик (больше 64 МиБ): {name}": "the font file is too large (over 64 MiB): {name}",
  "недопустимое имя файла самодиагностики: {name}": "a self-test file name that is not allowed: {name}",
  "{where}: в тексте есть знак U+0000, его нельзя записать в документ":
    "{where}: the text holds the character U+0000, which cannot be written into the document",
  "подпись {key} не найдена в библиотеке": "the signature {key} is not in the library",
  "недопустимое число в плане: {where} = {value}": "a number the plan cannot hold: {where} = {value}",
  "недопустимое число: {where} = {value}": "a number that cannot be used: {where} = {value}",
  "размер должен быть больше нуля: {side} = {value}": "the size must be greater than zero: {side} = {value}",
  "файл шрифта «{name}» пуст": "the font file “{name}” is empty",
  "в шрифте «{name}» нет знаков: {characters}": "the font “{name}” lacks the characters: {characters}",
  "файл не является шрифтом TrueType или OpenType: {name}": "the file is not a TrueType or OpenType font: {name}",
  "файл шрифта пуст: {name}": "the font file is empty: {name}",
  "шрифт {name} не читается": "the font {name} cannot be read",
  "в шрифте {name} нет контуров": "the font {name} has no outlines",
  "в шрифте {name} нет таблицы Unicode": "the font {name} has no Unicode table",
  "в шрифте {name} нет кириллицы": "the font {name} has no Cyrillic letters",
  "поле «{name}» только для чтения": "the field “{name}” is read-only",
  "поле «{name}» такого типа заполнить нельзя": "a field of the kind of “{name}” cannot be filled in",
  "в документе нет поля «{name}»": "the document has no field “{name}”",
  "картинка не разобрана: {reason}": "the picture could not be read: {reason}",
  "картинка {width}×{height} точек слишком велика": "a picture of {width}×{height} dots is too large",
  "картинка {width}×{height} точек требует больше 512 МиБ памяти":
    "a picture of {width}×{height} dots needs more than 512 MiB of memory",
  "картинка обещает {width}×{height} точек, а данных на {bytes} байт вместо {needed}":
    "the picture claims {width}×{height} dots, but holds {bytes} bytes of data instead of {needed}",
  "данные повреждены ({detail})": "the data is damaged ({detail})",
  "неподдерживаемая раскладка точек ({detail})": "an unsupported layout of dots ({detail})",
  "неизвестный заголовок длиной {n} байт": "an unknown header {n} bytes long",
  "неизвестный способ сжатия {n}": "an unknown compression {n}",
  "неподдерживаемая глубина цвета {n} бит": "an unsupported colour depth of {n} bits",
  "такие ссылки не открываются: {address}": "links of this kind are not opened: {address}",
  "файл не открыт: в имени есть байты не в кодировке UTF-8: {name}":
    "the file was not opened: its name holds bytes that are not UTF-8: {name}",
  "контуры CFF2 повреждены: {detail}": "the CFF2 outlines are damaged: {detail}",
};

/** The reasons of system failures, as the backend words them. */
export const BACKEND_REASONS_EN: Readonly<Record<string, string>> = {
  "на диске не осталось места": "there is no space left on the disk",
  "на диске кончилось место, отведённое этому пользователю": "this user's share of the disk is used up",
  "диск открыт только для чтения": "the disk is read-only",
  "нет прав доступа": "permission denied",
  "действие не разрешено": "the operation is not permitted",
  "нет такого файла или папки": "no such file or folder",
  "часть пути не является папкой": "a part of the path is not a folder",
  "это папка, а не файл": "it is a folder, not a file",
  "символические ссылки на пути ведут по кругу": "the symbolic links on the path go round in a circle",
  "слишком длинное имя файла": "the file name is too long",
  "такой файл уже есть": "the file already exists",
  "недопустимое имя или значение": "the name or value is not allowed",
  "ошибка чтения или записи на диске": "the disk failed to read or write",
  "открыто слишком много файлов": "too many files are open",
  "не хватило памяти": "there was not enough memory",
  "файл слишком большой для этого диска": "the file is too large for this disk",
  "файл занят другой программой": "the file is in use by another program",
  "файл нельзя перенести на другой диск": "the file cannot be moved to another disk",
  "сетевой диск больше не отвечает за этот файл": "the network disk no longer serves this file",
  "диск не ответил вовремя": "the disk did not answer in time",
  "устройство недоступно": "the device is not available",
  "ресурс временно занят": "the resource is busy for now",
  "файл уже закрыт": "the file is already closed",
  "действие прервано": "the operation was interrupted",
  "это не обычный файл (канал, устройство или сокет)": "it is not a regular file (a pipe, a device or a socket)",
};

/** The backend's own plain messages: refusals of an edit, of a file, of a picture or a font. */
export const BACKEND_MESSAGES_EN: Readonly<Record<string, string>> = {
  "глифы шрифта разворачиваются слишком долго": "the font's glyphs take too long to unfold",
  "глифы шрифта разворачиваются больше чем в 64 МБ": "the font's glyphs unfold to more than 64 MB",
  "документ защищён паролем": "the document is protected by a password",
  "операция отменена": "the operation was cancelled",
  "файл пустой": "the file is empty",
  "файл слишком большой": "the file is too large",
  "это не обычный файл": "it is not a regular file",
  "не найдена сигнатура %PDF- в начале файла": "the file does not start with the %PDF- signature",
  "PDFium не смог разобрать структуру документа": "the structure of the document could not be read",
  "в файле не нашлось ни одной страницы: его список страниц повреждён":
    "the file holds no page: its list of pages is damaged",
  "словарь шифрования (/Encrypt) повреждён, поэтому файл не открыть ни с каким паролем":
    "the encryption dictionary (/Encrypt) is damaged, so no password opens the file",
  "не удалось подготовить поля формы документа": "the form fields of the document could not be prepared",
  "не найдена библиотека PDFium; запустите scripts/fetch-pdfium или задайте TAVORIN_PDFIUM_LIB":
    "the PDF engine library was not found; run scripts/fetch-pdfium or set TAVORIN_PDFIUM_LIB",
  "менять содержимое можно только у текстового объекта": "only a text object can have its content changed",
  "набрать заново можно только текстовый объект": "only a text object can be set again",
  "сдвиг должен быть конечным числом": "the shift must be a finite number",
  "толщина линии должна быть конечным числом не меньше нуля": "the line width must be a finite number, zero or more",
  "положение должно быть конечным числом": "the position must be a finite number",
  "в тексте есть знак U+0000, его нельзя записать в документ":
    "the text holds the character U+0000, which cannot be written into the document",
  "на странице есть встроенные картинки, заливки или текст, которые программа не может записать заново: правка стёрла бы их":
    "the page holds inline pictures, shadings or text that the program cannot write anew: the edit would erase them",
  "пустая надпись": "the text is empty",
  "кегль должен быть больше нуля": "the type size must be greater than zero",
  "кегль слишком велик": "the type size is too large",
  "кегль номера должен быть больше нуля": "the type size of the number must be greater than zero",
  "размер картинки должен быть больше нуля": "the size of the picture must be greater than zero",
  "размер картинки слишком велик": "the size of the picture is too large",
  "пустая картинка": "the picture is empty",
  "повреждённая картинка": "the picture is damaged",
  "картинка нулевого размера": "the picture has no size",
  "повреждённое изображение подписи": "the picture of the signature is damaged",
  "пустое изображение подписи": "the picture of the signature is empty",
  "буфер изображения короче заявленного размера": "the picture's data is shorter than its size says",
  "изображение полностью прозрачное: подписи в нём нет":
    "the picture is fully transparent: there is no signature in it",
  "на снимке не найдено чернил: слишком светлый, пустой или не в фокусе":
    "no ink found in the photo: it is too light, blank or out of focus",
  "формат не распознан: это не PNG, JPEG, GIF, WebP, TIFF или BMP":
    "the format is not recognised: it is not PNG, JPEG, GIF, WebP, TIFF or BMP",
  "неизвестный формат": "an unknown format",
  "файл больше 2 ГиБ": "the file is larger than 2 GiB",
  "данные обрываются раньше конца картинки": "the data ends before the end of the picture",
  "данные повреждены": "the data is damaged",
  "не хватило памяти для чтения": "there was not enough memory to read it",
  "не хватило памяти": "there was not enough memory",
  "слишком много проходов в прогрессивном файле": "too many passes in a progressive file",
  "неожиданная раскладка точек": "an unexpected layout of dots",
  "нет размеров картинки": "the picture has no size",
  "неизвестная ошибка": "an unknown error",
  "в файле нет ни одного кадра": "the file holds no frame",
  "кадр с недопустимыми размерами": "a frame of a size that is not allowed",
  "кадр выходит за пределы картинки": "a frame goes beyond the picture",
  "нет таблицы цветов": "there is no colour table",
  "неподдерживаемая разновидность формата": "an unsupported variant of the format",
  "недопустимая битовая маска": "a bit mask that is not allowed",
  "RLE: данные выходят за нижний край картинки": "RLE: the data goes beyond the picture's lower edge",
  "RLE: смещение за пределы картинки": "RLE: a shift beyond the picture",
  "встроенные JPEG и PNG не поддерживаются": "embedded JPEG and PNG are not supported",
  "способ сжатия не подходит к глубине цвета": "the compression does not suit the colour depth",
  "отрицательная ширина": "a negative width",
  "RLE-картинка не может храниться сверху вниз": "an RLE picture cannot be stored top to bottom",
  "поля обрезки больше самого листа: от страницы ничего не осталось бы":
    "the crop margins are larger than the sheet: nothing of the page would be left",
  "не найден шрифт для номеров страниц": "no font was found for the page numbers",
  "номер страницы нельзя написать шрифтом Helvetica": "the page number cannot be written in Helvetica",
  "план пустой: в документе не осталось ни одной страницы": "the plan is empty: no page is left in the document",
  "не удалось записать ответы в поля формы": "the answers could not be written into the form fields",
  "не удалось записать значение галочки так, чтобы его показывали другие программы: в поле не хватило места":
    "the value of the check box could not be written so that other programs show it: the field had no room left",
  "недопустимый ключ подписи": "a signature key that is not allowed",
  "не найден каталог данных приложения: unknown path": "the application's data folder was not found: unknown path",
  "не найден каталог данных: unknown path": "the data folder was not found: unknown path",
  "система не умеет читать HEIC. Установите «libheif-examples» из репозитория дистрибутива — он бесплатный — и переведите снимок в JPEG командой heif-convert":
    "the system cannot read HEIC. Install “libheif-examples” from the distribution's repository (it is free) and turn the photo into a JPEG with the command heif-convert",
  "не удалось прочитать таблицу знаков шрифта": "the font's table of characters could not be read",
  "в документе нет страниц": "the document has no pages",
  "страница не читается": "the page cannot be read",
  "файл шрифта слишком велик": "the font file is too large",
  "в файле нет шрифта": "the file holds no font",
  "шрифт не удалось урезать": "the font could not be cut down",
  "в шрифте нет таблицы знаков": "the font has no table of characters",
  "нет ни одного шрифта с кириллицей": "there is no font with Cyrillic letters",
  "FreeType не запустился": "the font library did not start",
  "в шрифте этого текста нет таких знаков: его можно набрать заново другим шрифтом":
    "the font of this text has no such characters: it can be set again in another font",
  "в шрифте этой строки нет пробела: слова слились бы, поэтому её текст не меняется; удалите строку и добавьте новый текст":
    "the font of this line has no space: the words would run together, so its text is not changed; delete the line and add new text",
};
