<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AuditReport</name>
    <message>
        <source>Cancellations</source>
        <translation>Stornierungen</translation>
    </message>
    <message>
        <source>Password or user changes</source>
        <translation>Passwort- oder Benutzeränderungen</translation>
    </message>
    <message>
        <source>All entries</source>
        <translation>Alle Einträge</translation>
    </message>
</context>
<context>
    <name>Backup</name>
    <message>
        <source>the database %1 does not exist</source>
        <translation>die Datenbank %1 existiert nicht</translation>
    </message>
    <message>
        <source>the copy could not be named %1: %2</source>
        <translation>die Kopie konnte nicht %1 genannt werden: %2</translation>
    </message>
    <message>
        <source>there is no such file</source>
        <translation>diese Datei gibt es nicht</translation>
    </message>
    <message>
        <source>The file %1 cannot be restored: it is not a database that can be read (%2).</source>
        <translation>Die Datei %1 kann nicht zurückgespielt werden: sie ist keine lesbare Datenbank (%2).</translation>
    </message>
    <message>
        <source>The file %1 cannot be restored: it is damaged (%2).</source>
        <translation>Die Datei %1 kann nicht zurückgespielt werden: sie ist beschädigt (%2).</translation>
    </message>
    <message>
        <source>The file %1 cannot be restored: it holds no Tiravo database.</source>
        <translation>Die Datei %1 kann nicht zurückgespielt werden: sie enthält keine Tiravo-Datenbank.</translation>
    </message>
    <message>
        <source>The file %1 cannot be restored: it was made by a later release of Tiravo (layout version %2; this program knows up to version %3).</source>
        <translation>Die Datei %1 kann nicht zurückgespielt werden: sie stammt aus einer neueren Tiravo-Version (Aufbauversion %2; dieses Programm kennt Aufbauversionen bis %3).</translation>
    </message>
    <message>
        <source>the database in use could not be kept as %1: %2</source>
        <translation>die Datenbank in Gebrauch konnte nicht als %1 aufbewahrt werden: %2</translation>
    </message>
    <message>
        <source>the restore was stopped</source>
        <translation>das Zurückspielen wurde abgebrochen</translation>
    </message>
    <message>
        <source>the settings file %1 cannot be written</source>
        <translation>die Einstellungsdatei %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the folder %1 cannot be written</source>
        <translation>in den Ordner %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>BackupActions</name>
    <message>
        <source>Tiravo backups (*.db);;All files (*)</source>
        <translation>Tiravo-Sicherungen (*.db);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The database is kept by the PostgreSQL server %1. It is backed up and restored on the server with pg_dump and pg_restore: %2 gives the nightly backup and the restore, step by step.</source>
        <translation>Die Datenbank liegt auf dem PostgreSQL-Server %1. Sie wird auf dem Server mit pg_dump und pg_restore gesichert und zurückgespielt: %2 beschreibt die nächtliche Sicherung und das Zurückspielen Schritt für Schritt.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>Back Up Database</source>
        <translation>Datenbank sichern</translation>
    </message>
    <message>
        <source>Restore Database</source>
        <translation>Datenbank zurückspielen</translation>
    </message>
    <message>
        <source>Choose another file than the database in use!</source>
        <translation>Wählen Sie eine andere Datei als die Datenbank in Gebrauch!</translation>
    </message>
    <message>
        <source>Backing up the database to
%1 ...</source>
        <translation>Die Datenbank wird gesichert nach
%1 ...</translation>
    </message>
    <message>
        <source>The database could not be backed up: %1.</source>
        <translation>Die Datenbank konnte nicht gesichert werden: %1.</translation>
    </message>
    <message>
        <source>The database was backed up to %1 (%2). The counters went on selling meanwhile; the copy holds every ticket sold before it began.</source>
        <translation>Die Datenbank wurde nach %1 gesichert (%2). Die Kassen haben währenddessen weiter verkauft; die Kopie enthält jedes Ticket, das vor ihrem Beginn verkauft wurde.</translation>
    </message>
    <message>
        <source>Choose a backup, not the database in use!</source>
        <translation>Wählen Sie eine Sicherung, nicht die Datenbank in Gebrauch!</translation>
    </message>
    <message>
        <source>Checking %1 ...</source>
        <translation>%1 wird geprüft ...</translation>
    </message>
    <message>
        <source>The backup holds no ticket.</source>
        <translation>Die Sicherung enthält kein Ticket.</translation>
    </message>
    <message>
        <source>The backup holds %1 ticket(s), the last for a show on %2.</source>
        <translation>Die Sicherung enthält %1 Ticket(s), das letzte für eine Vorstellung am %2.</translation>
    </message>
    <message>
        <source>Restore the database from %1?

%2
The database in use, %3, is kept beside it as %4.

Every counter must be closed first. This program closes its screens now and asks for a new login afterwards.</source>
        <translation>Die Datenbank aus %1 zurückspielen?

%2
Die Datenbank in Gebrauch, %3, wird daneben als %4 aufbewahrt.

Zuvor muss jede Kasse geschlossen sein. Dieses Programm schließt jetzt seine Fenster und verlangt danach eine neue Anmeldung.</translation>
    </message>
    <message>
        <source>The daily backup is being made at this moment. Try again in a minute.</source>
        <translation>Die tägliche Sicherung wird gerade erstellt. Versuchen Sie es in einer Minute noch einmal.</translation>
    </message>
    <message>
        <source>Restoring the database from
%1 ...</source>
        <translation>Die Datenbank wird zurückgespielt aus
%1 ...</translation>
    </message>
    <message>
        <source>The database cannot be restored while another counter has it open. Close Tiravo on every other counter, then try again. Nothing was changed.</source>
        <translation>Die Datenbank kann nicht zurückgespielt werden, solange eine andere Kasse sie geöffnet hat. Schließen Sie Tiravo an jeder anderen Kasse und versuchen Sie es dann noch einmal. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The database could not be restored: %1. Nothing was changed.</source>
        <translation>Die Datenbank konnte nicht zurückgespielt werden: %1. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The database was restored from %1.
The database it replaced is kept as %2.

Log in again.</source>
        <translation>Die Datenbank wurde aus %1 zurückgespielt.
Die ersetzte Datenbank ist als %2 aufbewahrt.

Melden Sie sich wieder an.</translation>
    </message>
    <message>
        <source>The daily backup of the database failed on %1.

The daily backups go to %2. The backup is tried again at the next log-in; meanwhile make one with Admin &gt; Back Up Database...</source>
        <translation>Die tägliche Sicherung der Datenbank ist am %1 fehlgeschlagen.

Die täglichen Sicherungen gehen nach %2. Die Sicherung wird bei der nächsten Anmeldung erneut versucht; erstellen Sie bis dahin eine mit Verwaltung &gt; Datenbank sichern...</translation>
    </message>
</context>
<context>
    <name>Counter</name>
    <message>
        <source>Seat plan not defined for this hall!</source>
        <translation>Für diesen Saal ist kein Sitzplan angelegt!</translation>
    </message>
    <message>
        <source>Sorry</source>
        <translation>Kein Sitzplan</translation>
    </message>
    <message>
        <source>No movie is scheduled for today!</source>
        <translation>Für heute ist kein Film angesetzt!</translation>
    </message>
    <message>
        <source>%1 is past: its shows are no longer sold.</source>
        <translation>%1 ist vorbei: für seine Vorstellungen werden keine Tickets mehr verkauft.</translation>
    </message>
    <message>
        <source>Selling for the %1 show ended at %2.</source>
        <translation>Der Verkauf für die Vorstellung %1 endete um %2.</translation>
    </message>
    <message>
        <source>%1 seat(s) of %2: amount %3, tax %4, surcharge %5, total %6</source>
        <translation>%1 Platz/Plätze der Klasse %2: Betrag %3, Steuer %4, Zuschlag %5, Summe %6</translation>
    </message>
    <message>
        <source>Row %1, place %2, no seat</source>
        <translation>Reihe %1, Stelle %2, kein Platz</translation>
    </message>
    <message>
        <source>Booked</source>
        <translation>Verkauft</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Ausgewählt</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Complimentary</source>
        <translation>Freikarte</translation>
    </message>
    <message>
        <source>Reserved</source>
        <translation>Reserviert</translation>
    </message>
    <message>
        <source>Blank</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>Row %1, seat %2, %3, %4</source>
        <translation>Reihe %1, Platz %2, %3, %4</translation>
    </message>
    <message>
        <source>There is no seat at row %1, place %2.</source>
        <translation>In Reihe %1 gibt es an Stelle %2 keinen Platz.</translation>
    </message>
    <message>
        <source>One ticket holds seats of one class: book or deselect the %1 seats first.</source>
        <translation>Ein Ticket enthält Plätze einer Klasse: buchen Sie zuerst die Plätze der Klasse %1 oder heben Sie die Auswahl auf.</translation>
    </message>
    <message>
        <source>Seat %1 is taken.</source>
        <translation>Platz %1 ist belegt.</translation>
    </message>
    <message>
        <source>Seat %1 is taken: %2</source>
        <translation>Platz %1 ist belegt: %2</translation>
    </message>
    <message>
        <source>No %1seat is free.</source>
        <translation>Kein %1Platz ist frei.</translation>
    </message>
    <message>
        <source>Only %1 %2seat(s) are free: all are selected. </source>
        <translation>Nur %1 %2Platz/Plätze sind frei: alle sind ausgewählt. </translation>
    </message>
    <message>
        <source>The seat map could not be refreshed: </source>
        <translation>Der Sitzplan konnte nicht aktualisiert werden: </translation>
    </message>
    <message>
        <source>Sold meanwhile at another counter: </source>
        <translation>Inzwischen an einer anderen Kasse verkauft: </translation>
    </message>
    <message>
        <source>No seat is selected: click the seats on the map, or type how many into Book Seats.</source>
        <translation>Kein Platz ist ausgewählt: klicken Sie die Plätze im Plan an oder geben Sie die Anzahl unter Plätze buchen ein.</translation>
    </message>
    <message>
        <source>Book Seat(s) = </source>
        <translation>Anzahl Plätze = </translation>
    </message>
    <message>
        <source>Amount = </source>
        <translation>Betrag = </translation>
    </message>
    <message>
        <source>Booking Confirmation</source>
        <translation>Buchungsbestätigung</translation>
    </message>
    <message>
        <source>Selling for the %1 show of %2 ended at %3: nothing was sold.</source>
        <translation>Der Verkauf für die Vorstellung %1 am %2 endete um %3: es wurde nichts verkauft.</translation>
    </message>
    <message>
        <source>Booking</source>
        <translation>Buchung</translation>
    </message>
    <message>
        <source>Seat already booked!</source>
        <translation>Platz bereits verkauft!</translation>
    </message>
    <message>
        <source>Seat %1 %2 was sold meanwhile.</source>
        <translation>Platz %1 %2 wurde inzwischen verkauft.</translation>
    </message>
    <message>
        <source>The other counters are busy booking. Please try again.</source>
        <translation>Die anderen Kassen verkaufen gerade. Bitte versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>The reservation was changed meanwhile: nothing was sold.</source>
        <translation>Die Reservierung wurde inzwischen geändert: es wurde nichts verkauft.</translation>
    </message>
    <message>
        <source>The connection to the database was lost during the sale. Tiravo connects again and then tells whether the ticket was sold.</source>
        <translation>Die Verbindung zur Datenbank ist während des Verkaufs abgerissen. Tiravo verbindet sich neu und meldet dann, ob das Ticket verkauft wurde.</translation>
    </message>
    <message>
        <source>Seats Booked </source>
        <translation>Plätze verkauft </translation>
    </message>
    <message>
        <source> Ticket No is </source>
        <translation> Ticketnummer: </translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source>Ticket No %1 booked.</source>
        <translation>Ticket Nr. %1 verkauft.</translation>
    </message>
    <message>
        <source>Ticket No %1 booked: reservation %2 picked up.</source>
        <translation>Ticket Nr. %1 verkauft: Reservierung %2 abgeholt.</translation>
    </message>
    <message>
        <source>The sale did not go through: nothing was written. The seats are still selected.</source>
        <translation>Der Verkauf ist nicht zustande gekommen: es wurde nichts gespeichert. Die Plätze sind weiter ausgewählt.</translation>
    </message>
    <message>
        <source>No telephone reservation of this seat was found for this show!</source>
        <translation>Für diesen Platz wurde keine Telefonreservierung für diese Vorstellung gefunden!</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>Telefonreservierung</translation>
    </message>
    <message>
        <source>This seat is reserved for </source>
        <translation>Dieser Platz ist reserviert für </translation>
    </message>
    <message>
        <source> He has </source>
        <translation> Reserviert sind </translation>
    </message>
    <message>
        <source> seats reserved!</source>
        <translation> Plätze!</translation>
    </message>
    <message>
        <source>This seat is reserved on reservation %1, but its caller is not recorded!</source>
        <translation>Dieser Platz gehört zur Reservierung %1, aber ihr Anrufer ist nicht erfasst!</translation>
    </message>
    <message>
        <source> Sell its seats (%1 %2, amount %3), cancel the reservation, or leave it?</source>
        <translation> Die Plätze der Reservierung verkaufen (%1 %2, Betrag %3), die Reservierung stornieren oder unverändert lassen?</translation>
    </message>
    <message>
        <source>&amp;Sell Seats</source>
        <translation>Plätze &amp;verkaufen</translation>
    </message>
    <message>
        <source>&amp;Cancel Reservation</source>
        <translation>Reservierung &amp;stornieren</translation>
    </message>
    <message>
        <source>&amp;Leave</source>
        <translation>Unverändert &amp;lassen</translation>
    </message>
    <message>
        <source>Reservation %1 cancelled.</source>
        <translation>Reservierung %1 storniert.</translation>
    </message>
    <message>
        <source>The reservation was changed meanwhile; nothing was cancelled.</source>
        <translation>Die Reservierung wurde inzwischen geändert; es wurde nichts storniert.</translation>
    </message>
    <message>
        <source>Invalid ticket no!</source>
        <translation>Ungültige Ticketnummer!</translation>
    </message>
    <message>
        <source>Ticket No %1 is already cancelled!</source>
        <translation>Ticket Nr. %1 ist bereits storniert!</translation>
    </message>
    <message>
        <source>The show of ticket No %1 is no longer in its run: it cannot be cancelled!</source>
        <translation>Die Vorstellung von Ticket Nr. %1 läuft nicht mehr: es kann nicht storniert werden!</translation>
    </message>
    <message>
        <source>Ticket time has expired!</source>
        <translation>Die Stornofrist für dieses Ticket ist abgelaufen!</translation>
    </message>
    <message>
        <source>Cancel Ticket No %1?
%2, %3
%4 %5 on %6
%7 %8
Refund: %9</source>
        <translation>Ticket Nr. %1 stornieren?
%2, %3
%4 %5 am %6
%7 %8
Erstattung: %9</translation>
    </message>
    <message>
        <source>Cancel Ticket</source>
        <translation>Ticket stornieren</translation>
    </message>
    <message>
        <source>Ticket No %1 cancelled.</source>
        <translation>Ticket Nr. %1 storniert.</translation>
    </message>
    <message>
        <source>Ticket No %1 of %2 cancelled.</source>
        <translation>Ticket Nr. %1 (%2) storniert.</translation>
    </message>
    <message>
        <source>Ticket No %1 is cancelled: it is not printed again.</source>
        <translation>Ticket Nr. %1 ist storniert: es wird nicht erneut gedruckt.</translation>
    </message>
    <message>
        <source>A new day: the shows of %1 are listed.</source>
        <translation>Ein neuer Tag: die Vorstellungen vom %1 werden angezeigt.</translation>
    </message>
    <message>
        <source>Select a show!</source>
        <translation>Wählen Sie eine Vorstellung!</translation>
    </message>
    <message>
        <source>The booking lock is set, but no counter is selling: a program that stopped while it held the lock left it set. Nothing was sold.</source>
        <translation>Die Buchungssperre ist gesetzt, aber keine Kasse verkauft: ein Programm, das beendet wurde, während es die Sperre hielt, hat sie nicht wieder freigegeben. Es wurde nichts verkauft.</translation>
    </message>
    <message>
        <source> Ask ADMIN to release the lock.</source>
        <translation> Bitten Sie ADMIN, die Sperre aufzuheben.</translation>
    </message>
    <message>
        <source>Release the lock?</source>
        <translation>Sperre aufheben?</translation>
    </message>
    <message>
        <source>The booking lock is free already.</source>
        <translation>Die Buchungssperre ist bereits frei.</translation>
    </message>
    <message>
        <source>A counter is selling at this moment: the booking lock is in use and was left as it is.</source>
        <translation>Eine Kasse verkauft gerade: die Buchungssperre ist in Gebrauch und wurde belassen, wie sie ist.</translation>
    </message>
    <message>
        <source>The booking lock was released.</source>
        <translation>Die Buchungssperre wurde aufgehoben.</translation>
    </message>
    <message>
        <source>The booking lock was released: the counters sell again.</source>
        <translation>Die Buchungssperre wurde aufgehoben: die Kassen verkaufen wieder.</translation>
    </message>
    <message>
        <source>A sale that a lost connection cut off is not resolved yet: Tiravo asks the database whether it went through as soon as the database answers, and tells it. Nothing is sold until then.</source>
        <translation>Ein Verkauf, den eine abgerissene Verbindung unterbrochen hat, ist noch nicht geklärt: Tiravo fragt die Datenbank, sobald sie antwortet, ob er zustande gekommen ist, und meldet es. Bis dahin wird nichts verkauft.</translation>
    </message>
    <message>
        <source>The sale of %1 (%2, %3) that a lost connection cut off did not go through: nothing was written.</source>
        <translation>Der Verkauf von %1 (%2, %3), den eine abgerissene Verbindung unterbrochen hat, ist nicht zustande gekommen: es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>The sale of %1 (%2, %3) that a lost connection cut off went through: Ticket No %4. It was not printed: print it with Ctrl+P on a booking screen.</source>
        <translation>Der Verkauf von %1 (%2, %3), den eine abgerissene Verbindung unterbrochen hat, ist zustande gekommen: Ticket Nr. %4. Es wurde nicht gedruckt: drucken Sie es mit Strg+P in einem Buchungsfenster.</translation>
    </message>
    <message>
        <source>This show is not on sale now: nothing was sold.</source>
        <translation>Diese Vorstellung ist jetzt nicht im Verkauf: es wurde nichts verkauft.</translation>
    </message>
    <message>
        <source>%1 %2seats are not free side by side: the selected ones are apart. </source>
        <translation>%1 %2Plätze nebeneinander sind nicht frei: die ausgewählten liegen auseinander. </translation>
    </message>
    <message>
        <source>Nothing to refund.</source>
        <translation>Nichts zu erstatten.</translation>
    </message>
    <message>
        <source>Refund %1 to the card it was paid with.</source>
        <translation>Erstattung: %1 auf die Karte, mit der bezahlt wurde.</translation>
    </message>
    <message>
        <source>Refund %1 the way it was paid (not in cash).</source>
        <translation>Erstattung: %1 so, wie bezahlt wurde (nicht bar).</translation>
    </message>
    <message>
        <source>Refund %1 in cash.</source>
        <translation>Erstattung: %1 bar.</translation>
    </message>
    <message>
        <source>Reservation %1: </source>
        <translation>Reservierung %1: </translation>
    </message>
    <message>
        <source>The cancellation of Ticket No %1 that a lost connection cut off is not resolved yet: Tiravo asks the database as soon as it answers, and tells whether the ticket was cancelled.</source>
        <translation>Die Stornierung von Ticket Nr. %1, die eine abgerissene Verbindung unterbrochen hat, ist noch nicht geklärt: Tiravo fragt die Datenbank, sobald sie antwortet, und meldet, ob das Ticket storniert wurde.</translation>
    </message>
    <message>
        <source>%1, paid by %2</source>
        <translation>%1, bezahlt: %2</translation>
    </message>
    <message>
        <source>The connection to the database was lost during the cancellation. Tiravo connects again and then tells whether Ticket No %1 was cancelled.</source>
        <translation>Die Verbindung zur Datenbank ist während der Stornierung abgerissen. Tiravo verbindet sich neu und meldet dann, ob Ticket Nr. %1 storniert wurde.</translation>
    </message>
    <message>
        <source>Its refund could not be read: %1</source>
        <translation>Seine Erstattung konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The cancellation of Ticket No %1 that a lost connection cut off did not go through: the ticket is still valid, and nothing is refunded.</source>
        <translation>Die Stornierung von Ticket Nr. %1, die eine abgerissene Verbindung unterbrochen hat, ist nicht zustande gekommen: das Ticket ist weiter gültig, und nichts wird erstattet.</translation>
    </message>
    <message>
        <source>The cancellation of Ticket No %1 that a lost connection cut off went through: the ticket is cancelled. </source>
        <translation>Die Stornierung von Ticket Nr. %1, die eine abgerissene Verbindung unterbrochen hat, ist zustande gekommen: das Ticket ist storniert. </translation>
    </message>
    <message>
        <source>Held online</source>
        <translation>Online gehalten</translation>
    </message>
    <message>
        <source>Type or scan the code of a web reservation.</source>
        <translation>Den Code einer Web-Reservierung eingeben oder scannen.</translation>
    </message>
    <message>
        <source>No web reservation waits under the code %1.</source>
        <translation>Unter dem Code %1 wartet keine Web-Reservierung.</translation>
    </message>
    <message>
        <source>Pick Up</source>
        <translation>Abholung</translation>
    </message>
    <message>
        <source>The reservation %1 is for %2: pick it up on the booking screen of that hall.</source>
        <translation>Die Reservierung %1 gilt für %2: bitte in der Buchungsmaske dieses Saals abholen.</translation>
    </message>
    <message>
        <source>The reservation %1 is for the %2 show of %3, which is no longer on sale.</source>
        <translation>Die Reservierung %1 gilt für die Vorstellung %2 am %3, die nicht mehr verkauft wird.</translation>
    </message>
    <message>
        <source>The seats of reservation %1 are no longer in the seat plan.</source>
        <translation>Die Plätze der Reservierung %1 stehen nicht mehr im Sitzplan.</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>its tables have the layout of a later release (version %1; this program knows up to version %2): start that release instead</source>
        <translation>ihre Tabellen haben den Aufbau einer neueren Version (Aufbauversion %1; dieses Programm kennt Aufbauversionen bis %2): starten Sie stattdessen die neuere Version</translation>
    </message>
    <message>
        <source>its tables have the layout of an earlier release (version %1), and the role %2 may not change them: the database&apos;s owner must start this release once to upgrade them (see %3); nothing was changed</source>
        <translation>ihre Tabellen haben den Aufbau einer älteren Version (Version %1), und die Rolle %2 darf sie nicht ändern: der Eigentümer der Datenbank muss diese Version einmal starten, um sie zu aktualisieren (siehe %3); es wurde nichts geändert</translation>
    </message>
    <message>
        <source>the role %1 may not read the layout version of its tables (%2); grant the rights as %3 shows in step 5</source>
        <translation>die Rolle %1 darf die Aufbauversion ihrer Tabellen nicht lesen (%2); vergeben Sie die Rechte wie in Schritt 5 von %3 gezeigt</translation>
    </message>
    <message>
        <source>the layout version of its tables cannot be read: </source>
        <translation>die Aufbauversion ihrer Tabellen kann nicht gelesen werden: </translation>
    </message>
    <message>
        <source>its tables could not be upgraded to the layout of this release, and nothing was changed: </source>
        <translation>ihre Tabellen konnten nicht auf den Aufbau dieser Version aktualisiert werden, und es wurde nichts geändert: </translation>
    </message>
    <message>
        <source>Cannot open the database %1: %2</source>
        <translation>Die Datenbank %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>sie existiert nicht</translation>
    </message>
    <message>
        <source>the address carries a password, which others can read in the process list; keep it in libpq&apos;s password file ~/.pgpass instead</source>
        <translation>die Adresse enthält ein Passwort, das andere in der Prozessliste lesen können; hinterlegen Sie es stattdessen in der Passwortdatei von libpq (~/.pgpass)</translation>
    </message>
    <message>
        <source>the SQLite driver is not available</source>
        <translation>der SQLite-Treiber ist nicht verfügbar</translation>
    </message>
    <message>
        <source>the PostgreSQL driver is not available or the address is not valid</source>
        <translation>der PostgreSQL-Treiber ist nicht verfügbar oder die Adresse ist ungültig</translation>
    </message>
    <message>
        <source>it holds no tables yet, and the role %1 may not create them: the database&apos;s owner must start the program once to create them (see %2)</source>
        <translation>sie enthält noch keine Tabellen, und die Rolle %1 darf sie nicht anlegen: der Eigentümer der Datenbank muss das Programm einmal starten, um sie anzulegen (siehe %2)</translation>
    </message>
    <message>
        <source>The database %1 was not created: no administrator password was given.</source>
        <translation>Die Datenbank %1 wurde nicht angelegt: es wurde kein Administratorpasswort angegeben.</translation>
    </message>
    <message>
        <source>the password could not be hashed</source>
        <translation>das Passwort konnte nicht gehasht werden</translation>
    </message>
    <message>
        <source>the tables could not be created: </source>
        <translation>die Tabellen konnten nicht angelegt werden: </translation>
    </message>
    <message>
        <source>the role %1 lacks these rights: %2; grant them as %3 shows in step 5</source>
        <translation>der Rolle %1 fehlen diese Rechte: %2; vergeben Sie sie wie in Schritt 5 von %3 gezeigt</translation>
    </message>
    <message>
        <source>its tables have the layout of an earlier release (version %1), and another program is using them, so they could not be upgraded; nothing was changed. Close the counters and the telephone program, then start again</source>
        <translation>ihre Tabellen haben den Aufbau einer älteren Version (Version %1), und ein anderes Programm benutzt sie, daher konnten sie nicht aktualisiert werden; es wurde nichts geändert. Schließen Sie die Kassen und das Telefonprogramm, dann starten Sie erneut</translation>
    </message>
    <message>
        <source>the option &quot;%1&quot; of the address is not one that Tiravo passes to the server; it passes %2</source>
        <translation>die Option „%1“ der Adresse gibt Tiravo nicht an den Server weiter; weitergegeben werden %2</translation>
    </message>
    <message>
        <source>the value of the option &quot;%1&quot; of the address is empty or holds a blank, &quot;=&quot;, &quot;;&quot;, a quote or a backslash</source>
        <translation>der Wert der Option „%1“ der Adresse ist leer oder enthält ein Leerzeichen, „=“, „;“, ein Anführungszeichen oder einen Backslash</translation>
    </message>
    <message>
        <source>its folder does not exist or may not be written</source>
        <translation>ihr Ordner existiert nicht oder darf nicht beschrieben werden</translation>
    </message>
    <message>
        <source>the role %1 may not call the web&apos;s functions (see %2): %3</source>
        <translation>die Rolle %1 darf die Funktionen des Webs nicht aufrufen (siehe %2): %3</translation>
    </message>
    <message>
        <source>its tables have the layout version %1, and this program needs version %2: start the release of the counters</source>
        <translation>ihre Tabellen haben die Layout-Version %1, dieses Programm braucht Version %2: starten Sie die Version der Kassen</translation>
    </message>
</context>
<context>
    <name>DemoCinema</name>
    <message>
        <source>the password could not be hashed</source>
        <translation>das Passwort konnte nicht gehasht werden</translation>
    </message>
</context>
<context>
    <name>DemoStart</name>
    <message>
        <source>(given by TIRAVO_ADMIN_PASSWORD)</source>
        <translation>(aus TIRAVO_ADMIN_PASSWORD)</translation>
    </message>
    <message>
        <source>Tiravo - Demo Cinema</source>
        <translation>Tiravo - Demo-Kino</translation>
    </message>
    <message>
        <source>the database holds halls already</source>
        <translation>die Datenbank enthält bereits Säle</translation>
    </message>
    <message>
        <source>&lt;p&gt;The demo cinema could not be written into %1: %2.&lt;/p&gt;&lt;p&gt;The database is there without it. Note the password of ADMIN now; it is shown only this once:&lt;/p&gt;%3</source>
        <translation>&lt;p&gt;Das Demo-Kino konnte nicht in %1 geschrieben werden: %2.&lt;/p&gt;&lt;p&gt;Die Datenbank wurde ohne Demo-Kino angelegt. Notieren Sie jetzt das Passwort von ADMIN; es wird nur dieses eine Mal angezeigt:&lt;/p&gt;%3</translation>
    </message>
    <message>
        <source>&lt;p&gt;The demo cinema is ready in&lt;br&gt;%1&lt;/p&gt;&lt;p&gt;Log in as one of these users. Note the passwords now: they are shown only this once.&lt;/p&gt;%2&lt;p&gt;Today&apos;s shows are partly sold. To sell a ticket: &lt;b&gt;Book Seats&lt;/b&gt;, &lt;b&gt;SCREEN 1 - Window Booking&lt;/b&gt;; choose a show, click free seats, then &lt;b&gt;Book Seats&lt;/b&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Das Demo-Kino ist bereit in&lt;br&gt;%1&lt;/p&gt;&lt;p&gt;Melden Sie sich als einer dieser Benutzer an. Notieren Sie die Passwörter jetzt: sie werden nur dieses eine Mal angezeigt.&lt;/p&gt;%2&lt;p&gt;Die heutigen Vorstellungen sind teilweise verkauft. Um ein Ticket zu verkaufen: &lt;b&gt;Plätze buchen&lt;/b&gt;, &lt;b&gt;SCREEN 1 - Kassenverkauf&lt;/b&gt;; wählen Sie eine Vorstellung, klicken Sie freie Plätze an, dann &lt;b&gt;Plätze buchen&lt;/b&gt;.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>FormHelpers</name>
    <message>
        <source>Error :</source>
        <translation>Fehler:</translation>
    </message>
    <message>
        <source>

The database role of this counter lacks this right: grant the rights as %1 shows in step 5.</source>
        <translation>

Der Datenbankrolle dieser Kasse fehlt dieses Recht: vergeben Sie die Rechte wie in Schritt 5 von %1 gezeigt.</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>the settings file %1 cannot be written</source>
        <translation>die Einstellungsdatei %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>Masters</name>
    <message>
        <source>no colour is defined for slot %1</source>
        <translation>für die Farbnummer %1 ist keine Farbe festgelegt</translation>
    </message>
</context>
<context>
    <name>Payment</name>
    <message>
        <source>Card</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Bar</translation>
    </message>
    <message>
        <source>&amp;Cash</source>
        <translation>&amp;Bar</translation>
    </message>
    <message>
        <source>C&amp;ard</source>
        <translation>&amp;Karte</translation>
    </message>
    <message>
        <source>&amp;Other</source>
        <translation>&amp;Sonstiges</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>PrintSettings</name>
    <message>
        <source>the settings file %1 cannot be written</source>
        <translation>die Einstellungsdatei %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>ReportPainter</name>
    <message>
        <source>the printer %1 cannot be used</source>
        <translation>der Drucker %1 kann nicht verwendet werden</translation>
    </message>
    <message>
        <source>the file %1 cannot be written</source>
        <translation>die Datei %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the printer stopped at page %1</source>
        <translation>der Drucker hat bei Seite %1 angehalten</translation>
    </message>
    <message>
        <source>the output could not be finished</source>
        <translation>die Ausgabe konnte nicht abgeschlossen werden</translation>
    </message>
</context>
<context>
    <name>Sale</name>
    <message>
        <source>the next ticket number could not be read</source>
        <translation>die nächste Ticketnummer konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>the sale answered %1</source>
        <translation>die Datenbank meldete beim Verkauf %1</translation>
    </message>
    <message>
        <source>the cancellation answered %1</source>
        <translation>die Datenbank meldete bei der Stornierung %1</translation>
    </message>
    <message>
        <source>a ticket needs its seats</source>
        <translation>ein Ticket braucht seine Plätze</translation>
    </message>
    <message>
        <source>a seat is named twice</source>
        <translation>ein Platz ist doppelt angegeben</translation>
    </message>
    <message>
        <source>the class has no such seat</source>
        <translation>die Klasse hat keinen solchen Platz</translation>
    </message>
    <message>
        <source>the cancelled ticket was not found</source>
        <translation>das stornierte Ticket wurde nicht gefunden</translation>
    </message>
</context>
<context>
    <name>Schedule</name>
    <message>
        <source>MORNING</source>
        <translation>VORMITTAG</translation>
    </message>
    <message>
        <source>NOON</source>
        <translation>MITTAG</translation>
    </message>
    <message>
        <source>MATINEE</source>
        <translation>NACHMITTAG</translation>
    </message>
    <message>
        <source>EVENING</source>
        <translation>ABEND</translation>
    </message>
    <message>
        <source>NIGHT</source>
        <translation>NACHT</translation>
    </message>
</context>
<context>
    <name>SeatMap</name>
    <message>
        <source>Reservation No %1 (%2)</source>
        <translation>Reservierung Nr. %1 (%2)</translation>
    </message>
    <message>
        <source> for %1, %2</source>
        <translation> für %1, %2</translation>
    </message>
    <message>
        <source>sold by </source>
        <translation>verkauft von </translation>
    </message>
    <message>
        <source>booked by the telephone program</source>
        <translation>über das Telefonprogramm verkauft</translation>
    </message>
    <message>
        <source>Ticket No %1 (%2), %3: %4, total %5</source>
        <translation>Ticket Nr. %1 (%2), %3: %4, Summe %5</translation>
    </message>
    <message>
        <source>ONLINE</source>
        <translation>Kasse</translation>
    </message>
    <message>
        <source>TELE</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>COMPLIMENT</source>
        <translation>Freikarte</translation>
    </message>
    <message>
        <source>RESERVE</source>
        <translation>reserviert</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>storniert</translation>
    </message>
    <message>
        <source>HOLD</source>
        <translation>gehalten</translation>
    </message>
    <message>
        <source>Held online until %1</source>
        <translation>Online gehalten bis %1</translation>
    </message>
</context>
<context>
    <name>SeatPlan</name>
    <message>
        <source>telephone booking</source>
        <translation>Telefonbuchung</translation>
    </message>
    <message>
        <source>Row %1, place %2</source>
        <translation>Reihe %1, Stelle %2</translation>
    </message>
    <message>
        <source>, seat %1</source>
        <translation>, Platz %1</translation>
    </message>
    <message>
        <source>, seat</source>
        <translation>, Platz</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>seat</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>free</source>
        <translation>frei</translation>
    </message>
    <message>
        <source>booked</source>
        <translation>verkauft</translation>
    </message>
    <message>
        <source>selected</source>
        <translation>ausgewählt</translation>
    </message>
    <message>
        <source>complimentary</source>
        <translation>Freikarte</translation>
    </message>
    <message>
        <source>reserved</source>
        <translation>reserviert</translation>
    </message>
    <message>
        <source>held online</source>
        <translation>online gehalten</translation>
    </message>
</context>
<context>
    <name>SessionPlace</name>
    <message>
        <source>server backend %1</source>
        <translation>Server-Prozess %1</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>Prozess %1</translation>
    </message>
</context>
<context>
    <name>Sessions</name>
    <message>
        <source>the password could not be stored</source>
        <translation>das Passwort konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>The password cannot be longer than %1 characters!</source>
        <translation>Das Passwort darf nicht länger als %1 Zeichen sein!</translation>
    </message>
    <message>
        <source>User has already logged in!</source>
        <translation>Der Benutzer ist bereits angemeldet!</translation>
    </message>
    <message>
        <source>

The session is open on %1</source>
        <translation>

Die Sitzung läuft auf %1</translation>
    </message>
    <message>
        <source> since %1 %2</source>
        <translation> seit %1 %2</translation>
    </message>
    <message>
        <source>
ADMIN can end it under Admin &gt; Terminate Session.</source>
        <translation>
ADMIN kann sie unter Verwaltung &gt; Sitzung beenden schließen.</translation>
    </message>
    <message>
        <source>the password could not be checked</source>
        <translation>das Passwort konnte nicht geprüft werden</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source> - Window Booking</source>
        <translation> - Kassenverkauf</translation>
    </message>
</context>
<context>
    <name>ShowFigures</name>
    <message>
        <source>Total Booked</source>
        <translation>Verkauft gesamt</translation>
    </message>
    <message>
        <source>Total Cash</source>
        <translation>Einnahmen gesamt</translation>
    </message>
    <message>
        <source> Total Seats</source>
        <translation> Plätze gesamt</translation>
    </message>
    <message>
        <source> Total Booked</source>
        <translation> Verkauft gesamt</translation>
    </message>
    <message>
        <source> Seats Vacant</source>
        <translation> Plätze frei</translation>
    </message>
    <message>
        <source> Total Cash</source>
        <translation> Einnahmen gesamt</translation>
    </message>
    <message>
        <source>%1 colour</source>
        <translation>Farbe %1</translation>
    </message>
    <message>
        <source>%1 booked</source>
        <translation>%1 verkauft</translation>
    </message>
    <message>
        <source>%1 cash</source>
        <translation>%1 Einnahmen</translation>
    </message>
    <message>
        <source>Held Online</source>
        <translation>Online gehalten</translation>
    </message>
    <message>
        <source> Held Online</source>
        <translation> Online gehalten</translation>
    </message>
</context>
<context>
    <name>Sql</name>
    <message>
        <source>unknown database error</source>
        <translation>unbekannter Datenbankfehler</translation>
    </message>
    <message>
        <source>the database server cannot be reached</source>
        <translation>der Datenbankserver ist nicht erreichbar</translation>
    </message>
    <message>
        <source>disk full: the database&apos;s disk has no room left, and nothing was written</source>
        <translation>Datenträger voll: auf dem Datenträger der Datenbank ist kein Platz mehr, und es wurde nichts geschrieben</translation>
    </message>
    <message>
        <source>the transaction has ended already</source>
        <translation>die Transaktion ist bereits beendet</translation>
    </message>
    <message>
        <source>a part of the transaction failed</source>
        <translation>ein Teil der Transaktion ist fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Another counter has just set up the database %1. The administrator password given here was not used.</source>
        <translation>Eine andere Kasse hat die Datenbank %1 soeben eingerichtet. Das hier angegebene Administratorpasswort wurde nicht verwendet.</translation>
    </message>
    <message>
        <source>The database %1 exists already: it is opened as it is, without a demo cinema.</source>
        <translation>Die Datenbank %1 existiert bereits: sie wird so geöffnet, wie sie ist, ohne Demo-Kino.</translation>
    </message>
</context>
<context>
    <name>tiravo::FirstStartDialog</name>
    <message>
        <source>Tiravo - New Database</source>
        <translation>Tiravo - Neue Datenbank</translation>
    </message>
    <message>
        <source>A new database is created at
%1

Choose the password of the administrator ADMIN. Letters are typed in upper case.</source>
        <translation>Eine neue Datenbank wird angelegt in
%1

Wählen Sie das Passwort des Administrators ADMIN. Buchstaben werden großgeschrieben.</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation>&amp;Passwort</translation>
    </message>
    <message>
        <source>&amp;Confirm</source>
        <translation>&amp;Bestätigen</translation>
    </message>
    <message>
        <source>Fill the new database with a &amp;demo cinema</source>
        <translation>Die neue Datenbank mit einem &amp;Demo-Kino füllen</translation>
    </message>
    <message>
        <source>Three halls, a week of shows and today partly sold. ADMIN and two cashiers get new passwords, shown once the database is made.</source>
        <translation>Drei Säle, eine Woche Vorstellungen und heute teilweise verkauft. ADMIN und zwei Kassierer bekommen neue Passwörter, die angezeigt werden, sobald die Datenbank angelegt ist.</translation>
    </message>
    <message>
        <source>Enter the password!</source>
        <translation>Geben Sie das Passwort ein!</translation>
    </message>
    <message>
        <source>Password is not same!</source>
        <translation>Die Passwörter stimmen nicht überein!</translation>
    </message>
    <message>
        <source>Start Tiravo again to give the password of ADMIN, or to choose the demo cinema.</source>
        <translation>Starten Sie Tiravo erneut, um das Passwort von ADMIN anzugeben oder das Demo-Kino zu wählen.</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmAudit</name>
    <message>
        <source>Tiravo - Audit Trail</source>
        <translation>Tiravo - Prüfprotokoll</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>All users</source>
        <translation>Alle Benutzer</translation>
    </message>
    <message>
        <source>Entries</source>
        <translation>Einträge</translation>
    </message>
    <message>
        <source>The span ends just before this time</source>
        <translation>Der Zeitraum endet unmittelbar vor dieser Uhrzeit (sie selbst gehört nicht mehr dazu)</translation>
    </message>
    <message>
        <source>&amp;User</source>
        <translation>Ben&amp;utzer</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Auswahl</translation>
    </message>
    <message>
        <source>Save the entries as a CSV file for a spreadsheet</source>
        <translation>Die Einträge als CSV-Datei für eine Tabellenkalkulation speichern</translation>
    </message>
    <message>
        <source>The span must end after it begins.</source>
        <translation>Der Zeitraum muss nach seinem Beginn enden.</translation>
    </message>
    <message>
        <source>1 entry saved in %1</source>
        <translation>1 Eintrag gespeichert in %1</translation>
    </message>
    <message>
        <source>%1 entries saved in %2</source>
        <translation>%1 Einträge gespeichert in %2</translation>
    </message>
    <message>
        <source>The audit trail is kept by a PostgreSQL server only. A SQLite database file is protected by nothing but its permissions.</source>
        <translation>Das Prüfprotokoll führt nur ein PostgreSQL-Server. Eine SQLite-Datenbankdatei schützen allein ihre Zugriffsrechte.</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmChangePwd</name>
    <message>
        <source>Tiravo - Change Password</source>
        <translation>Tiravo - Passwort ändern</translation>
    </message>
    <message>
        <source>  User</source>
        <translation>  Benutzer</translation>
    </message>
    <message>
        <source>  Old Password</source>
        <translation>  Altes Passwort</translation>
    </message>
    <message>
        <source>  New Password</source>
        <translation>  Neues Passwort</translation>
    </message>
    <message>
        <source>  Confirm</source>
        <translation>  Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>Enter your old password!</source>
        <translation>Geben Sie das alte Passwort ein!</translation>
    </message>
    <message>
        <source>Enter the new password!</source>
        <translation>Geben Sie das neue Passwort ein!</translation>
    </message>
    <message>
        <source>Confirm the password!</source>
        <translation>Bestätigen Sie das Passwort!</translation>
    </message>
    <message>
        <source>New Password does not match!</source>
        <translation>Das neue Passwort stimmt nicht überein!</translation>
    </message>
    <message>
        <source>Old password does not match!</source>
        <translation>Das alte Passwort ist falsch!</translation>
    </message>
    <message>
        <source>Select any user!</source>
        <translation>Wählen Sie einen Benutzer!</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmClass</name>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>&amp;Delete  (F4)</source>
        <translation>&amp;Löschen  (F4)</translation>
    </message>
    <message>
        <source>&amp;Save  (F7)</source>
        <translation>&amp;Speichern  (F7)</translation>
    </message>
    <message>
        <source>E&amp;xit  (F8)</source>
        <translation>B&amp;eenden  (F8)</translation>
    </message>
    <message>
        <source>  Class Name</source>
        <translation>  Klassenname</translation>
    </message>
    <message>
        <source>  Hall Name</source>
        <translation>  Saalname</translation>
    </message>
    <message>
        <source>  Charge</source>
        <translation>  Preis</translation>
    </message>
    <message>
        <source>  Tax</source>
        <translation>  Steuer</translation>
    </message>
    <message>
        <source>  Surcharge</source>
        <translation>  Zuschlag</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Klassen</translation>
    </message>
    <message>
        <source>Class Name</source>
        <translation>Klassenname</translation>
    </message>
    <message>
        <source>Hall Name</source>
        <translation>Saalname</translation>
    </message>
    <message>
        <source>Charge</source>
        <translation>Preis</translation>
    </message>
    <message>
        <source>Tax</source>
        <translation>Steuer</translation>
    </message>
    <message>
        <source>Sur.</source>
        <translation>Zuschl.</translation>
    </message>
    <message>
        <source>Missing Field</source>
        <translation>Fehlendes Feld</translation>
    </message>
    <message>
        <source>Enter the name of the class!</source>
        <translation>Geben Sie den Namen der Klasse ein!</translation>
    </message>
    <message>
        <source>Enter the charge for this class!</source>
        <translation>Geben Sie den Preis dieser Klasse ein!</translation>
    </message>
    <message>
        <source>Duplicate name!</source>
        <translation>Doppelter Name!</translation>
    </message>
    <message>
        <source>Redundancy</source>
        <translation>Doppelt</translation>
    </message>
    <message>
        <source>Class cannot be more than 5 for any hall!</source>
        <translation>Ein Saal kann höchstens 5 Klassen haben!</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Grenze</translation>
    </message>
    <message>
        <source>Class cannot move to this hall: a class of the hall has its colour!</source>
        <translation>Die Klasse kann nicht in diesen Saal wechseln: eine Klasse des Saals hat ihre Farbe!</translation>
    </message>
    <message>
        <source>This class has seats in the seat plan of its hall! Save an empty plan for it before moving it to another hall.</source>
        <translation>Diese Klasse hat Plätze im Sitzplan ihres Saals! Speichern Sie einen leeren Plan für sie, bevor Sie sie in einen anderen Saal verschieben.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Sorry! This class cannot be deleted</source>
        <translation>Leider kann diese Klasse nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Record is deleted!!</source>
        <translation>Datensatz wurde gelöscht.</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source>Do you want to delete record of class %1?</source>
        <translation>Möchten Sie den Datensatz der Klasse %1 löschen?</translation>
    </message>
    <message>
        <source>Select the hall name!</source>
        <translation>Wählen Sie den Saal!</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmCloseSession</name>
    <message>
        <source>Terminate Session</source>
        <translation>Sitzung beenden</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Computer</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Users logged in</source>
        <translation>Angemeldete Benutzer</translation>
    </message>
    <message>
        <source>  Logged in now</source>
        <translation>  Jetzt angemeldet</translation>
    </message>
    <message>
        <source>  User</source>
        <translation>  Benutzer</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Terminate</source>
        <translation>Sitzung b&amp;eenden</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>  Admin Password</source>
        <translation>  Admin-Passwort</translation>
    </message>
    <message>
        <source>Terminate the session</source>
        <translation>Sitzung beenden</translation>
    </message>
    <message>
        <source>ALL</source>
        <translation>ALLE</translation>
    </message>
    <message>
        <source>The program of this session is running.</source>
        <translation>Das Programm dieser Sitzung läuft.</translation>
    </message>
    <message>
        <source>The program of this session has ended without logging off; the session is released when the user logs in again.</source>
        <translation>Das Programm dieser Sitzung wurde ohne Abmeldung beendet; die Sitzung wird freigegeben, wenn sich der Benutzer wieder anmeldet.</translation>
    </message>
    <message>
        <source>not recorded</source>
        <translation>nicht erfasst</translation>
    </message>
    <message>
        <source>The program runs on another computer and cannot be looked at from here.</source>
        <translation>Das Programm läuft auf einem anderen Computer und kann von hier aus nicht geprüft werden.</translation>
    </message>
    <message>
        <source>The session was opened by an earlier release, which did not record where.</source>
        <translation>Die Sitzung wurde von einer älteren Version geöffnet, die den Ort nicht erfasst hat.</translation>
    </message>
    <message>
        <source>Password does not match!</source>
        <translation>Das Passwort ist falsch!</translation>
    </message>
    <message>
        <source>Session Terminated!</source>
        <translation>Sitzung beendet!</translation>
    </message>
    <message>
        <source>running</source>
        <translation>läuft</translation>
    </message>
    <message>
        <source>ended</source>
        <translation>beendet</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Select any user!</source>
        <translation>Wählen Sie einen Benutzer!</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmCreate</name>
    <message>
        <source>Tiravo - Create User</source>
        <translation>Tiravo - Benutzer anlegen</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>  User Name</source>
        <translation>  Benutzername</translation>
    </message>
    <message>
        <source>  Password</source>
        <translation>  Passwort</translation>
    </message>
    <message>
        <source>  Confirm</source>
        <translation>  Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>Enter he username!</source>
        <translation>Geben Sie den Benutzernamen ein!</translation>
    </message>
    <message>
        <source>Enter the password!</source>
        <translation>Geben Sie das Passwort ein!</translation>
    </message>
    <message>
        <source>Confirm the password!</source>
        <translation>Bestätigen Sie das Passwort!</translation>
    </message>
    <message>
        <source>Password is not same!</source>
        <translation>Die Passwörter stimmen nicht überein!</translation>
    </message>
    <message>
        <source>User already exists!</source>
        <translation>Den Benutzer gibt es bereits!</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmDistributor</name>
    <message>
        <source>Distributor</source>
        <translation>Verleih</translation>
    </message>
    <message>
        <source>&amp;Delete  (F4)</source>
        <translation>&amp;Löschen  (F4)</translation>
    </message>
    <message>
        <source>&amp;Save  (F7)</source>
        <translation>&amp;Speichern  (F7)</translation>
    </message>
    <message>
        <source>E&amp;xit  (F8)</source>
        <translation>B&amp;eenden  (F8)</translation>
    </message>
    <message>
        <source>  Name</source>
        <translation>  Name</translation>
    </message>
    <message>
        <source>  Company</source>
        <translation>  Firma</translation>
    </message>
    <message>
        <source>  Address</source>
        <translation>  Adresse</translation>
    </message>
    <message>
        <source>  City</source>
        <translation>  Ort</translation>
    </message>
    <message>
        <source>  State</source>
        <translation>  Bundesland</translation>
    </message>
    <message>
        <source>  Phone (Res)</source>
        <translation>  Telefon (privat)</translation>
    </message>
    <message>
        <source>  Phone (Off)</source>
        <translation>  Telefon (Büro)</translation>
    </message>
    <message>
        <source>  Mobile</source>
        <translation>  Mobil</translation>
    </message>
    <message>
        <source>  Charge</source>
        <translation>  Preis</translation>
    </message>
    <message>
        <source>  E-mail</source>
        <translation>  E-Mail</translation>
    </message>
    <message>
        <source>Distributors</source>
        <translation>Verleihe</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Firma</translation>
    </message>
    <message>
        <source>Phone(Res)</source>
        <translation>Telefon (privat)</translation>
    </message>
    <message>
        <source>Phone(Off)</source>
        <translation>Telefon (Büro)</translation>
    </message>
    <message>
        <source>Enter the name of the distributor!</source>
        <translation>Geben Sie den Namen des Verleihs ein!</translation>
    </message>
    <message>
        <source>Wrong email!</source>
        <translation>Ungültige E-Mail-Adresse!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Distributor already exists</source>
        <translation>Den Verleih gibt es bereits</translation>
    </message>
    <message>
        <source>Duplicate Data</source>
        <translation>Doppelte Daten</translation>
    </message>
    <message>
        <source>Sorry! This distributor cannot be deleted</source>
        <translation>Leider kann dieser Verleih nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Record is deleted!!</source>
        <translation>Datensatz wurde gelöscht.</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source>Do you want to delete distributor %1?</source>
        <translation>Möchten Sie den Verleih %1 löschen?</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmFirstSteps</name>
    <message>
        <source>Tiravo - First Steps</source>
        <translation>Tiravo - Erste Schritte</translation>
    </message>
    <message>
        <source>Set up the cinema</source>
        <translation>Das Kino einrichten</translation>
    </message>
    <message>
        <source>The database has no hall yet. These steps make the first hall ready for sale; each button opens its screen.</source>
        <translation>Die Datenbank hat noch keinen Saal. Diese Schritte machen den ersten Saal verkaufsbereit; jede Schaltfläche öffnet ihr Fenster.</translation>
    </message>
    <message>
        <source>&amp;1. Add a hall</source>
        <translation>&amp;1. Einen Saal anlegen</translation>
    </message>
    <message>
        <source>&amp;2. Give it seat classes with their prices</source>
        <translation>&amp;2. Ihm Platzklassen mit ihren Preisen geben</translation>
    </message>
    <message>
        <source>&amp;3. Place the seats of each class</source>
        <translation>&amp;3. Die Plätze jeder Klasse setzen</translation>
    </message>
    <message>
        <source>&amp;4. Add a distributor</source>
        <translation>&amp;4. Einen Verleih anlegen</translation>
    </message>
    <message>
        <source>&amp;5. Schedule a movie run with its shows</source>
        <translation>&amp;5. Einen Filmlauf mit seinen Vorstellungen planen</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>done</source>
        <translation>erledigt</translation>
    </message>
    <message>
        <source>to do</source>
        <translation>offen</translation>
    </message>
    <message>
        <source>Every step is done: the halls are in the Book Seats menu.</source>
        <translation>Jeder Schritt ist erledigt: die Säle stehen im Menü Plätze buchen.</translation>
    </message>
    <message>
        <source>Tiravo Help &gt; User Guide (F1) tells each step in detail.</source>
        <translation>Tiravo-Hilfe &gt; Benutzerhandbuch (F1) beschreibt jeden Schritt genau.</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmHall</name>
    <message>
        <source>Hall</source>
        <translation>Saal</translation>
    </message>
    <message>
        <source>&amp;Delete  (F4)</source>
        <translation>&amp;Löschen  (F4)</translation>
    </message>
    <message>
        <source>&amp;Save   (F7)</source>
        <translation>&amp;Speichern   (F7)</translation>
    </message>
    <message>
        <source>E&amp;xit      (F8)</source>
        <translation>B&amp;eenden      (F8)</translation>
    </message>
    <message>
        <source>  Hall Name</source>
        <translation>  Saalname</translation>
    </message>
    <message>
        <source>Halls</source>
        <translation>Säle</translation>
    </message>
    <message>
        <source>Hall Name</source>
        <translation>Saalname</translation>
    </message>
    <message>
        <source>Enter the name of the Hall!</source>
        <translation>Geben Sie den Namen des Saals ein!</translation>
    </message>
    <message>
        <source>Compulsory Field</source>
        <translation>Pflichtfeld</translation>
    </message>
    <message>
        <source>Duplicate name!</source>
        <translation>Doppelter Name!</translation>
    </message>
    <message>
        <source>Redundancy</source>
        <translation>Doppelt</translation>
    </message>
    <message>
        <source>Sorry! Hall cannot be deleted</source>
        <translation>Leider kann der Saal nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Record is deleted!!</source>
        <translation>Datensatz wurde gelöscht.</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source>Do you want to delete record of hall %1?</source>
        <translation>Möchten Sie den Datensatz des Saals %1 löschen?</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmHelp</name>
    <message>
        <source>Tiravo - User Guide</source>
        <translation>Tiravo - Benutzerhandbuch</translation>
    </message>
    <message>
        <source>User Guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vor</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmMovie</name>
    <message>
        <source>Movie</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>&amp;Delete  (F4)</source>
        <translation>&amp;Löschen  (F4)</translation>
    </message>
    <message>
        <source>&amp;Save  (F7)</source>
        <translation>&amp;Speichern  (F7)</translation>
    </message>
    <message>
        <source>E&amp;xit  (F8)</source>
        <translation>B&amp;eenden  (F8)</translation>
    </message>
    <message>
        <source>  Movie Name</source>
        <translation>  Filmname</translation>
    </message>
    <message>
        <source>  Distributor</source>
        <translation>  Verleih</translation>
    </message>
    <message>
        <source>  Hall Name</source>
        <translation>  Saalname</translation>
    </message>
    <message>
        <source>  Starting From</source>
        <translation>  Startdatum</translation>
    </message>
    <message>
        <source>  Timings</source>
        <translation>  Zeiten</translation>
    </message>
    <message>
        <source>  Shows</source>
        <translation>  Vorstellungen</translation>
    </message>
    <message>
        <source>  No of Shows</source>
        <translation>  Anzahl Vorstellungen</translation>
    </message>
    <message>
        <source>Movie runs</source>
        <translation>Filmläufe</translation>
    </message>
    <message>
        <source>Movie Name</source>
        <translation>Filmname</translation>
    </message>
    <message>
        <source>Distributor</source>
        <translation>Verleih</translation>
    </message>
    <message>
        <source>Hall Name</source>
        <translation>Saalname</translation>
    </message>
    <message>
        <source>No of Shows</source>
        <translation>Anzahl Vorst.</translation>
    </message>
    <message>
        <source>Date From</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>C&amp;lear (F2)</source>
        <translation>Lee&amp;ren (F2)</translation>
    </message>
    <message>
        <source>Missing Field</source>
        <translation>Fehlendes Feld</translation>
    </message>
    <message>
        <source>Enter the Movie Name!</source>
        <translation>Geben Sie den Filmnamen ein!</translation>
    </message>
    <message>
        <source>Must have atleast 1 show!</source>
        <translation>Mindestens 1 Vorstellung ist nötig!</translation>
    </message>
    <message>
        <source>There must be atleast 3 hr difference!</source>
        <translation>Es müssen mindestens 3 Std. dazwischen liegen!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Two movies cannot run in the same theatre, on the same day and on the same show!</source>
        <translation>Zwei Filme können nicht im selben Saal, am selben Tag und in derselben Vorstellung laufen!</translation>
    </message>
    <message>
        <source>Date/Time Error</source>
        <translation>Datums-/Zeitfehler</translation>
    </message>
    <message>
        <source>Details Saved, but the hall, the starting date and the shows stay as they were: this movie has tickets!</source>
        <translation>Daten gespeichert, aber Saal, Startdatum und Vorstellungen bleiben, wie sie waren: dieser Film hat Tickets!</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source>Details Saved</source>
        <translation>Daten gespeichert</translation>
    </message>
    <message>
        <source>Sorry! This movie cannot be deleted</source>
        <translation>Leider kann dieser Film nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Record is deleted</source>
        <translation>Datensatz ist gelöscht</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>%1 is already schedule for this date!</source>
        <translation>%1 ist für dieses Datum bereits angesetzt!</translation>
    </message>
    <message>
        <source>%1 has tickets sold up to %2!</source>
        <translation>%1 hat verkaufte Tickets bis %2!</translation>
    </message>
    <message>
        <source>Do you want to delete movie %1?</source>
        <translation>Möchten Sie den Film %1 löschen?</translation>
    </message>
    <message>
        <source>%1 time</source>
        <translation>Zeit %1</translation>
    </message>
    <message>
        <source>Select any Distributor Name!</source>
        <translation>Wählen Sie einen Verleih!</translation>
    </message>
    <message>
        <source>Select the hall name!</source>
        <translation>Wählen Sie den Saal!</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmReport</name>
    <message>
        <source>Date From</source>
        <translation>Datum von</translation>
    </message>
    <message>
        <source>Date To</source>
        <translation>Datum bis</translation>
    </message>
    <message>
        <source>  Date From</source>
        <translation>  Datum von</translation>
    </message>
    <message>
        <source>  Date To</source>
        <translation>  Datum bis</translation>
    </message>
    <message>
        <source>&amp;Print Report</source>
        <translation>Bericht &amp;drucken</translation>
    </message>
    <message>
        <source>Save as &amp;CSV</source>
        <translation>Als &amp;CSV speichern</translation>
    </message>
    <message>
        <source>Save the tickets of the report as a CSV file for a spreadsheet</source>
        <translation>Die Tickets des Berichts als CSV-Datei für eine Tabellenkalkulation speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>The General Report lists the tickets of every show date: these dates are not used.</source>
        <translation>Der Gesamtbericht listet die Tickets jedes Vorstellungsdatums: diese Daten werden nicht verwendet.</translation>
    </message>
    <message>
        <source>Save as CSV</source>
        <translation>Als CSV speichern</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Cannot save the CSV file %1: %2.</source>
        <translation>Die CSV-Datei %1 kann nicht gespeichert werden: %2.</translation>
    </message>
    <message>
        <source>%1 ticket(s) saved in %2</source>
        <translation>%1 Ticket(s) gespeichert in %2</translation>
    </message>
    <message>
        <source>General Report</source>
        <translation>Gesamtbericht</translation>
    </message>
    <message>
        <source>Window Booking</source>
        <translation>Kassenverkauf</translation>
    </message>
    <message>
        <source>Tele Booking</source>
        <translation>Telefonbuchungen</translation>
    </message>
    <message>
        <source>Compliment Booking</source>
        <translation>Freikarten</translation>
    </message>
    <message>
        <source>Cancelled Tickets</source>
        <translation>Stornierte Tickets</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmSeatPlan</name>
    <message>
        <source>Tiravo - Seat Plan </source>
        <translation>Tiravo - Sitzplan </translation>
    </message>
    <message>
        <source>  Hall Name</source>
        <translation>  Saalname</translation>
    </message>
    <message>
        <source>Hall Name</source>
        <translation>Saalname</translation>
    </message>
    <message>
        <source>  Class</source>
        <translation>  Klasse</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>&amp;Save Plan</source>
        <translation>Plan &amp;speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>The seat plan of class %1 in %2 has changes that are not saved. Save them before the screen closes?</source>
        <translation>Der Sitzplan der Klasse %1 in %2 hat Änderungen, die nicht gespeichert sind. Sollen sie gespeichert werden, bevor das Fenster schließt?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please select any hall!</source>
        <translation>Bitte wählen Sie einen Saal!</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>Leer</translation>
    </message>
    <message>
        <source>Please select any class!</source>
        <translation>Bitte wählen Sie eine Klasse!</translation>
    </message>
    <message>
        <source>Seat Plan saved!</source>
        <translation>Sitzplan gespeichert!</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>The seats are already booked in this row!</source>
        <translation>In dieser Reihe hat eine andere Klasse an diesen Stellen bereits Plätze!</translation>
    </message>
    <message>
        <source>Redundancy</source>
        <translation>Doppelt</translation>
    </message>
    <message>
        <source>This class is no longer a class of this hall! Select the class again.</source>
        <translation>Diese Klasse ist keine Klasse dieses Saals mehr! Wählen Sie die Klasse erneut.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Seat %1 has tickets for a show today or later! The plan cannot move or remove it.</source>
        <translation>Platz %1 hat Tickets für eine Vorstellung heute oder später! Der Plan kann ihn nicht verschieben oder entfernen.</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmSettings</name>
    <message>
        <source>Tiravo - Settings</source>
        <translation>Tiravo - Einstellungen</translation>
    </message>
    <message>
        <source>Preview on screen</source>
        <translation>Vorschau am Bildschirm</translation>
    </message>
    <message>
        <source>Default printer</source>
        <translation>Standarddrucker</translation>
    </message>
    <message>
        <source>PDF files in a folder</source>
        <translation>PDF-Dateien in einem Ordner</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>A SQLite database is backed up at the first log-in of each day into the folder backups beside it; this many days are kept, the oldest removed.</source>
        <translation>Eine SQLite-Datenbank wird bei der ersten Anmeldung jedes Tages in den Ordner backups daneben gesichert; so viele Tage werden aufbewahrt, die ältesten entfernt.</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>System follows the language of the desktop.</source>
        <translation>System folgt der Sprache des Desktops.</translation>
    </message>
    <message>
        <source>Another database is chosen when the program starts: --database or TIRAVO_DATABASE.
Saved in %1.</source>
        <translation>Eine andere Datenbank wird beim Start des Programms gewählt: --database oder TIRAVO_DATABASE.
Gespeichert in %1.</translation>
    </message>
    <message>
        <source>
TIRAVO_PRINT_DIR sends every print to PDF files in %1 while it is set.</source>
        <translation>
TIRAVO_PRINT_DIR schickt jeden Druck in PDF-Dateien in %1, solange es gesetzt ist.</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>  Database in use</source>
        <translation>  Datenbank in Gebrauch</translation>
    </message>
    <message>
        <source>  &amp;Prints go to</source>
        <translation>  Dru&amp;cke gehen an</translation>
    </message>
    <message>
        <source>  PDF &amp;folder</source>
        <translation>  PDF-&amp;Ordner</translation>
    </message>
    <message>
        <source>  &amp;Theatre on tickets</source>
        <translation>  &amp;Kino auf Tickets</translation>
    </message>
    <message>
        <source>  Daily backups &amp;kept</source>
        <translation>  Tägliche Sicherun&amp;gen</translation>
    </message>
    <message>
        <source>  &amp;Language</source>
        <translation>  Sp&amp;rache</translation>
    </message>
    <message>
        <source>Tiravo - PDF Folder</source>
        <translation>Tiravo - PDF-Ordner</translation>
    </message>
    <message>
        <source>The printer when one is installed, else preview</source>
        <translation>Den Drucker, wenn einer eingerichtet ist, sonst Vorschau</translation>
    </message>
    <message>
        <source>B&amp;rowse...</source>
        <translation>D&amp;urchsuchen...</translation>
    </message>
    <message>
        <source>Tickets</source>
        <translation>Tickets</translation>
    </message>
    <message>
        <source>  T&amp;ickets go to</source>
        <translation>  &amp;Tickets gehen an</translation>
    </message>
    <message>
        <source>  Ticket PDF f&amp;older</source>
        <translation>  Ticket-PDF-Ord&amp;ner</translation>
    </message>
    <message>
        <source>Give the PDF folder as a full path!</source>
        <translation>Geben Sie den PDF-Ordner als vollständigen Pfad an!</translation>
    </message>
    <message>
        <source>Cannot save the settings: %1.</source>
        <translation>Die Einstellungen können nicht gespeichert werden: %1.</translation>
    </message>
    <message>
        <source>Settings saved. The new language is used when Tiravo starts again.</source>
        <translation>Einstellungen gespeichert. Die neue Sprache gilt, wenn Tiravo neu startet.</translation>
    </message>
    <message>
        <source>Settings saved.</source>
        <translation>Einstellungen gespeichert.</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmShift</name>
    <message>
        <source>Tiravo - Cashier Shift</source>
        <translation>Tiravo - Kassenschicht</translation>
    </message>
    <message>
        <source>Cashier</source>
        <translation>Kassierer</translation>
    </message>
    <message>
        <source>All cashiers</source>
        <translation>Alle Kassierer</translation>
    </message>
    <message>
        <source>The shift ends just before this time</source>
        <translation>Die Schicht endet unmittelbar vor dieser Uhrzeit (sie selbst gehört nicht mehr dazu)</translation>
    </message>
    <message>
        <source>C&amp;ashier</source>
        <translation>&amp;Kassierer</translation>
    </message>
    <message>
        <source>Save the tickets of the shift as a CSV file for a spreadsheet</source>
        <translation>Die Tickets der Schicht als CSV-Datei für eine Tabellenkalkulation speichern</translation>
    </message>
    <message>
        <source>The shift must end after it begins.</source>
        <translation>Die Schicht muss nach ihrem Beginn enden.</translation>
    </message>
    <message>
        <source>%1 ticket(s) saved in %2</source>
        <translation>%1 Ticket(s) gespeichert in %2</translation>
    </message>
</context>
<context>
    <name>tiravo::FrmWindow</name>
    <message>
        <source>Movie</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>&amp;Book Seats</source>
        <translation>Plätze &amp;buchen</translation>
    </message>
    <message>
        <source>&amp;Deselect</source>
        <translation>A&amp;uswahl aufheben</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>&amp;Cancel Ticket</source>
        <translation>Ti&amp;cket stornieren</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source> Date</source>
        <translation> Datum</translation>
    </message>
    <message>
        <source> Movie</source>
        <translation> Film</translation>
    </message>
    <message>
        <source> Book Seats</source>
        <translation> Plätze buchen</translation>
    </message>
    <message>
        <source>  Hall Name</source>
        <translation>  Saalname</translation>
    </message>
    <message>
        <source> &amp;Show</source>
        <translation> Vor&amp;stellung</translation>
    </message>
    <message>
        <source> Time</source>
        <translation> Zeit</translation>
    </message>
    <message>
        <source>Seat map</source>
        <translation>Sitzplan</translation>
    </message>
    <message>
        <source> Cancel Booking </source>
        <translation> Buchung stornieren </translation>
    </message>
    <message>
        <source>Cancel Ticket</source>
        <translation>Ticket stornieren</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source> Print Again </source>
        <translation> Erneut drucken </translation>
    </message>
    <message>
        <source>Print a ticket again</source>
        <translation>Ein Ticket erneut drucken</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Cl&amp;ose</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>What the counter did last</source>
        <translation>Was die Kasse zuletzt getan hat</translation>
    </message>
    <message>
        <source>Ticket No %1 is booked but was not printed. Press Ctrl+P on this booking screen to print it again.</source>
        <translation>Ticket Nr. %1 ist verkauft, wurde aber nicht gedruckt. Drücken Sie Strg+P in diesem Buchungsfenster, um es erneut zu drucken.</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Bestätigt</translation>
    </message>
    <message>
        <source> The ticket was not printed.</source>
        <translation> Das Ticket wurde nicht gedruckt.</translation>
    </message>
    <message>
        <source> Printed to %1</source>
        <translation> Gespeichert als %1</translation>
    </message>
    <message>
        <source>Ticket No %1 printed again.</source>
        <translation>Ticket Nr. %1 erneut gedruckt.</translation>
    </message>
    <message>
        <source>Ticket No %1 was not printed.</source>
        <translation>Ticket Nr. %1 wurde nicht gedruckt.</translation>
    </message>
    <message>
        <source>This hall no longer exists!</source>
        <translation>Diesen Saal gibt es nicht mehr!</translation>
    </message>
    <message>
        <source>Web code</source>
        <translation>Web-Code</translation>
    </message>
    <message>
        <source>Pick &amp;Up</source>
        <translation>Abho&amp;len</translation>
    </message>
    <message>
        <source> Web Code</source>
        <translation> Web-Code</translation>
    </message>
</context>
<context>
    <name>tiravo::MDIMain</name>
    <message>
        <source>&amp;Admin</source>
        <translation>Verw&amp;altung</translation>
    </message>
    <message>
        <source>Change Password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Terminate Session</source>
        <translation>Sitzung beenden</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>Back Up Database...</source>
        <translation>Datenbank sichern...</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Zurückspielen...</translation>
    </message>
    <message>
        <source>Log Off</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>E&amp;xit Application</source>
        <translation>Programm b&amp;eenden</translation>
    </message>
    <message>
        <source>&amp;Masters</source>
        <translation>Sta&amp;mmdaten</translation>
    </message>
    <message>
        <source>Hall</source>
        <translation>Saal</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>Seat</source>
        <translation>Sitzplan</translation>
    </message>
    <message>
        <source>Distributor</source>
        <translation>Verleih</translation>
    </message>
    <message>
        <source>Movie</source>
        <translation>Film</translation>
    </message>
    <message>
        <source>&amp;Book Seats</source>
        <translation>Plätze &amp;buchen</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>General Report</source>
        <translation>Gesamtbericht</translation>
    </message>
    <message>
        <source>Window Booking</source>
        <translation>Kassenverkauf</translation>
    </message>
    <message>
        <source>Tele Booking</source>
        <translation>Telefonbuchungen</translation>
    </message>
    <message>
        <source>Compliment Booking</source>
        <translation>Freikarten</translation>
    </message>
    <message>
        <source>Cancel Ticket</source>
        <translation>Stornierte Tickets</translation>
    </message>
    <message>
        <source>Cashier &amp;Shift</source>
        <translation>Kassen&amp;schicht</translation>
    </message>
    <message>
        <source>Tiravo &amp;Help</source>
        <translation>Tiravo-&amp;Hilfe</translation>
    </message>
    <message>
        <source>User Guide</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>About Tiravo</source>
        <translation>Über Tiravo</translation>
    </message>
    <message>
        <source>USER :</source>
        <translation>BENUTZER:</translation>
    </message>
    <message>
        <source>DATABASE : </source>
        <translation>DATENBANK: </translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>User caption</source>
        <translation>Benutzerbeschriftung</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>The database server cannot be reached: reconnecting...</source>
        <translation>Der Datenbankserver ist nicht erreichbar: Verbindung wird wiederhergestellt...</translation>
    </message>
    <message>
        <source>Do you really want to exit from application</source>
        <translation>Möchten Sie das Programm wirklich beenden?</translation>
    </message>
    <message>
        <source>Exit Application</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>Currently no hall configured!</source>
        <translation>Zurzeit ist kein Saal eingerichtet!</translation>
    </message>
    <message>
        <source>No Record</source>
        <translation>Kein Datensatz</translation>
    </message>
    <message>
        <source>Create User</source>
        <translation>Benutzer anlegen</translation>
    </message>
    <message>
        <source>Booking</source>
        <translation>Buchung</translation>
    </message>
    <message>
        <source>Audit Trail</source>
        <translation>Prüfprotokoll</translation>
    </message>
    <message>
        <source>Log Off </source>
        <translation>Abmelden </translation>
    </message>
</context>
<context>
    <name>tiravo::MasterScreen</name>
    <message>
        <source>This record no longer exists! Save again to add it as a new one.</source>
        <translation>Diesen Datensatz gibt es nicht mehr! Speichern Sie erneut, um ihn neu anzulegen.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>This hall no longer exists! Select another hall.</source>
        <translation>Diesen Saal gibt es nicht mehr! Wählen Sie einen anderen Saal.</translation>
    </message>
    <message>
        <source>This distributor no longer exists! Select another distributor.</source>
        <translation>Diesen Verleih gibt es nicht mehr! Wählen Sie einen anderen Verleih.</translation>
    </message>
    <message>
        <source>Delete Confirmation </source>
        <translation>Löschen bestätigen </translation>
    </message>
</context>
<context>
    <name>tiravo::ReportControl</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source> - Printing</source>
        <translation> - Drucken</translation>
    </message>
    <message>
        <source>Cannot print the ticket: </source>
        <translation>Das Ticket kann nicht gedruckt werden: </translation>
    </message>
    <message>
        <source>Cannot print the report: </source>
        <translation>Der Bericht kann nicht gedruckt werden: </translation>
    </message>
    <message>
        <source>Reading the tickets...</source>
        <translation>Die Tickets werden gelesen...</translation>
    </message>
    <message>
        <source>Laying out %1 ticket(s)...</source>
        <translation>%1 Ticket(s) werden gesetzt...</translation>
    </message>
    <message>
        <source>Reading the shift...</source>
        <translation>Die Schicht wird gelesen...</translation>
    </message>
    <message>
        <source>Laying out the shift...</source>
        <translation>Die Schicht wird gesetzt...</translation>
    </message>
    <message>
        <source>Printing page %1 of %2...</source>
        <translation>Seite %1 von %2 wird gedruckt...</translation>
    </message>
    <message>
        <source>the file %1 could not be written whole (is the disk full?)</source>
        <translation>die Datei %1 konnte nicht vollständig geschrieben werden (ist der Datenträger voll?)</translation>
    </message>
    <message>
        <source>no printer is set up on this computer</source>
        <translation>auf diesem Computer ist kein Drucker eingerichtet</translation>
    </message>
    <message>
        <source>Laying out the pages...</source>
        <translation>Die Seiten werden gesetzt...</translation>
    </message>
    <message>
        <source>Reading the audit trail...</source>
        <translation>Das Prüfprotokoll wird gelesen...</translation>
    </message>
    <message>
        <source>Laying out the audit trail...</source>
        <translation>Das Prüfprotokoll wird gesetzt...</translation>
    </message>
    <message>
        <source>Printed to %1</source>
        <translation>Gespeichert als %1</translation>
    </message>
</context>
<context>
    <name>tiravo::ReportPageView</name>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
</context>
<context>
    <name>tiravo::ReportPreview</name>
    <message>
        <source>&amp;Print...</source>
        <translation>Dr&amp;ucken...</translation>
    </message>
    <message>
        <source>Save as P&amp;DF...</source>
        <translation>Als P&amp;DF speichern...</translation>
    </message>
    <message>
        <source>Fit &amp;Width</source>
        <translation>Seiten&amp;breite</translation>
    </message>
    <message>
        <source>Whole Pa&amp;ge</source>
        <translation>Ganze &amp;Seite</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Ver&amp;größern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source> of %1 </source>
        <translation> von %1 </translation>
    </message>
    <message>
        <source> P&amp;age </source>
        <translation> S&amp;eite </translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Schl&amp;ießen</translation>
    </message>
    <message>
        <source>&amp;Stop Printing</source>
        <translation>Drucken &amp;abbrechen</translation>
    </message>
    <message>
        <source>Printing page %1 of %2...</source>
        <translation>Seite %1 von %2 wird gedruckt...</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Als PDF speichern</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>the file %1 could not be written whole (is the disk full?)</source>
        <translation>die Datei %1 konnte nicht vollständig geschrieben werden (ist der Datenträger voll?)</translation>
    </message>
</context>
<context>
    <name>tiravo::SeatGrid</name>
    <message>
        <source>Seat plan</source>
        <translation>Sitzplan</translation>
    </message>
    <message>
        <source>SCREEN</source>
        <translation>LEINWAND</translation>
    </message>
</context>
<context>
    <name>tiravo::SeatLegend</name>
    <message>
        <source>Blank</source>
        <translation>Frei</translation>
    </message>
    <message>
        <source>Booked</source>
        <translation>Verkauft</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Ausgewählt</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Complimentary</source>
        <translation>Freikarte</translation>
    </message>
    <message>
        <source>Reserved</source>
        <translation>Reserviert</translation>
    </message>
    <message>
        <source>Held online</source>
        <translation>Online gehalten</translation>
    </message>
</context>
<context>
    <name>tiravo::SeatMapView</name>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Smaller seats (Ctrl+minus)</source>
        <translation>Kleinere Plätze (Strg+Minus)</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Larger seats (Ctrl+plus, Ctrl+wheel)</source>
        <translation>Größere Plätze (Strg+Plus, Strg+Mausrad)</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Fit the hall</source>
        <translation>Den Saal einpassen</translation>
    </message>
    <message>
        <source>The whole hall in view (Ctrl+0)</source>
        <translation>Den ganzen Saal zeigen (Strg+0)</translation>
    </message>
</context>
<context>
    <name>tiravo::SpanDialog</name>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>&amp;Day</source>
        <translation>&amp;Tag</translation>
    </message>
    <message>
        <source>&amp;From</source>
        <translation>&amp;Von</translation>
    </message>
    <message>
        <source>&amp;To</source>
        <translation>&amp;Bis</translation>
    </message>
    <message>
        <source>&amp;Print Report</source>
        <translation>Bericht &amp;drucken</translation>
    </message>
    <message>
        <source>Save as &amp;CSV</source>
        <translation>Als &amp;CSV speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>Save as CSV</source>
        <translation>Als CSV speichern</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Cannot save the CSV file %1: %2.</source>
        <translation>Die CSV-Datei %1 kann nicht gespeichert werden: %2.</translation>
    </message>
</context>
<context>
    <name>tiravo::TicketFrame</name>
    <message>
        <source>  Ticket No</source>
        <translation>  Ticketnummer</translation>
    </message>
</context>
<context>
    <name>tiravo::frmAbout</name>
    <message>
        <source>About </source>
        <translation>Über </translation>
    </message>
    <message>
        <source>Product picture</source>
        <translation>Produktbild</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>Software </source>
        <translation>Software </translation>
    </message>
    <message>
        <source>Multiplex Ticket Booking</source>
        <translation>Multiplex-Ticketverkauf</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;System Info...</source>
        <translation>&amp;Systeminfo...</translation>
    </message>
    <message>
        <source>System Information Is Unavailable At This Time</source>
        <translation>Systeminformationen sind zurzeit nicht verfügbar</translation>
    </message>
    <message>
        <source>for</source>
        <translation>für</translation>
    </message>
</context>
<context>
    <name>tiravo::frmLogin</name>
    <message>
        <source>Please Login here to enter the Tiravo</source>
        <translation>Bei Tiravo anmelden</translation>
    </message>
    <message>
        <source>  &amp;User Name:</source>
        <translation>  &amp;Benutzername:</translation>
    </message>
    <message>
        <source>  &amp;Password:</source>
        <translation>  &amp;Passwort:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Invalid Username, try again!</source>
        <translation>Ungültiger Benutzername. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Invalid Password, try again!</source>
        <translation>Ungültiges Passwort. Bitte versuchen Sie es erneut.</translation>
    </message>
</context>
</TS>
