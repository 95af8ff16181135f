-- The racescoring database: every table, view, trigger and stored procedure both programs use.
-- Loaded into the current database with the mariadb command-line client. Loading it again over an
-- existing database keeps the rows and replaces the views, triggers and procedures.
-- Table names are written in lower case; the server runs with lower_case_table_names=1 because the
-- programs spell some of them in mixed case (tblAdoptedClasses, tblRaces, tblClasses).

SET NAMES utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Message link between the race officer's station (writes pro_info) and the sign-on station
-- (writes so_info). uiID and uiLastUpdated are filled by the server.
-- ---------------------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS pro_info (
  uiID          INT NOT NULL AUTO_INCREMENT,
  uiMsgID       INT NOT NULL DEFAULT 0,
  uiMsgInfo     VARCHAR(750)  NOT NULL DEFAULT '',
  uiBigStuff    VARCHAR(3000) NOT NULL DEFAULT '',
  uiLastUpdated TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (uiID),
  KEY ix_pro_info_updated (uiLastUpdated)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS so_info (
  uiID          INT NOT NULL AUTO_INCREMENT,
  uiMsgID       INT NOT NULL DEFAULT 0,
  uiMsgInfo     VARCHAR(750)  NOT NULL DEFAULT '',
  uiBigStuff    VARCHAR(3000) NOT NULL DEFAULT '',
  uiLastUpdated TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (uiID),
  KEY ix_so_info_updated (uiLastUpdated)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Start sequences, events, races and series
-- ---------------------------------------------------------------------------------------------
-- stsName names the sequence file (flight_times_<stsName>.csv); its first digit is the number of
-- minutes from the first signal to the first start.
CREATE TABLE IF NOT EXISTS tblstartsequences (
  stsID   INT NOT NULL AUTO_INCREMENT,
  stsName VARCHAR(50) NOT NULL,
  PRIMARY KEY (stsID),
  UNIQUE KEY ux_sts_name (stsName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- evtSignOn: 1 = helms sign on race by race, 0 = one sign-on covers every race of the event.
CREATE TABLE IF NOT EXISTS tblevents (
  evtID            INT NOT NULL AUTO_INCREMENT,
  evtName          VARCHAR(150) NOT NULL,
  evtSignOn        TINYINT NOT NULL DEFAULT 1,
  evtStartSequence INT NULL,
  PRIMARY KEY (evtID),
  UNIQUE KEY ux_evt_name (evtName),
  CONSTRAINT fk_evt_sequence FOREIGN KEY (evtStartSequence) REFERENCES tblstartsequences (stsID)
    ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- racStatus: 'not started', 'started', 'finished', 'abandoned' (written by the race officer's
-- station) and 'scored' (written only by UpdateScoresAfterRaceWithCats).
-- racNotes: the six-character race status string (other lengths are read as empty).
-- racStartsRecorded: number of flight starts recorded for the race by StartRace.
CREATE TABLE IF NOT EXISTS tblraces (
  racID                 INT NOT NULL AUTO_INCREMENT,
  racEvent              INT NOT NULL,
  racDate               DATE NOT NULL,
  racNumber             INT NOT NULL,
  racStartTime          TIME NOT NULL DEFAULT '00:00:00',
  racScheduledTime      TIME NULL,
  racNotes              VARCHAR(20) NULL,
  racStatus             VARCHAR(20) NOT NULL DEFAULT 'not started',
  racAverageLapHandicap TINYINT NOT NULL DEFAULT 0,
  racIsPursuit          TINYINT NOT NULL DEFAULT 0,
  racStartsRecorded     INT NOT NULL DEFAULT 0,
  PRIMARY KEY (racID),
  UNIQUE KEY ux_rac_event_date_number (racEvent, racDate, racNumber),
  KEY ix_rac_date (racDate, racStartTime),
  KEY ix_rac_status (racStatus),
  CONSTRAINT fk_rac_event FOREIGN KEY (racEvent) REFERENCES tblevents (evtID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- racScheduledTime: the start time the race had in the programme before the race officer first
-- changed it (NULL while unchanged). The day's programme keeps its order by it, so a changed start
-- time never moves a race to another row, at a restart either. Added to a database made before.
ALTER TABLE tblraces ADD COLUMN IF NOT EXISTS racScheduledTime TIME NULL AFTER racStartTime;

-- A series of an event sails in the flight serStartPosition (1..6; 0 = not sailing);
-- serHandicap 1 = scored on corrected times (Portsmouth yardstick), 0 = fleet racing.
CREATE TABLE IF NOT EXISTS tblseries (
  serID            INT NOT NULL AUTO_INCREMENT,
  serEvent         INT NOT NULL,
  serName          VARCHAR(150) NOT NULL,
  serStartPosition INT NOT NULL DEFAULT 0,
  serHandicap      TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (serID),
  UNIQUE KEY ux_ser_event_name (serEvent, serName),
  CONSTRAINT fk_ser_event FOREIGN KEY (serEvent) REFERENCES tblevents (evtID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The actual start of each flight (1..6) of a race and the state of the flight's series. A race
-- gets its six rows when it is added (trigger below); the series read them through the view
-- tblseriesraces. fstRecorded counts how often StartRace recorded the start.
CREATE TABLE IF NOT EXISTS tblflightstarts (
  fstRace      INT NOT NULL,
  fstFlight    TINYINT NOT NULL,
  fstStartTime TIME NULL,
  fstStatus    VARCHAR(20) NOT NULL DEFAULT 'not started',
  fstRecorded  INT NOT NULL DEFAULT 0,
  PRIMARY KEY (fstRace, fstFlight),
  CONSTRAINT fk_fst_race FOREIGN KEY (fstRace) REFERENCES tblraces (racID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Classes, adopted classes, class eligibility per series, boats and their places in events
-- ---------------------------------------------------------------------------------------------
-- clsPYR: Portsmouth yardstick; clsPYRSH: yardstick when sailed single-handed; clsCrew: number of
-- people aboard (1 = a single-handed class).
CREATE TABLE IF NOT EXISTS tblclasses (
  clsID    INT NOT NULL AUTO_INCREMENT,
  clsName  VARCHAR(150) NOT NULL,
  clsPYR   INT NULL,
  clsPYRSH INT NULL,
  clsCrew  TINYINT NOT NULL DEFAULT 2,
  PRIMARY KEY (clsID),
  UNIQUE KEY ux_cls_name (clsName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The classes the club has adopted; aclFull 1 = full member class, aclJunior 1 = a junior class.
CREATE TABLE IF NOT EXISTS tbladoptedclasses (
  aclClass  INT NOT NULL,
  aclFull   TINYINT NOT NULL DEFAULT 1,
  aclJunior TINYINT NOT NULL DEFAULT 0,
  PRIMARY KEY (aclClass),
  CONSTRAINT fk_acl_class FOREIGN KEY (aclClass) REFERENCES tblclasses (clsID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Classes allowed in a series (read through vwclasseseligibleforseriesbyname); the higher
-- sclPreference is the series a class is placed in first.
CREATE TABLE IF NOT EXISTS tblseriesclasses (
  sclSeries     INT NOT NULL,
  sclClass      INT NOT NULL,
  sclPreference INT NOT NULL DEFAULT 0,
  PRIMARY KEY (sclSeries, sclClass),
  KEY ix_scl_class (sclClass),
  CONSTRAINT fk_scl_series FOREIGN KEY (sclSeries) REFERENCES tblseries (serID) ON DELETE CASCADE,
  CONSTRAINT fk_scl_class FOREIGN KEY (sclClass) REFERENCES tblclasses (clsID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS tblboats (
  boaID         INT NOT NULL AUTO_INCREMENT,
  boaClass      INT NOT NULL,
  boaSailNumber VARCHAR(150) NOT NULL DEFAULT '',
  boaHelmName   VARCHAR(150) NOT NULL,
  boaCrewName   VARCHAR(150) NULL,
  boaClub       VARCHAR(150) NULL,
  PRIMARY KEY (boaID),
  KEY ix_boa_helm (boaHelmName),
  CONSTRAINT fk_boa_class FOREIGN KEY (boaClass) REFERENCES tblclasses (clsID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A boat known for an event (its place in the event's boat list).
CREATE TABLE IF NOT EXISTS tblboatplaces (
  bplBoat  INT NOT NULL,
  bplEvent INT NOT NULL,
  PRIMARY KEY (bplBoat, bplEvent),
  KEY ix_bpl_event (bplEvent),
  CONSTRAINT fk_bpl_boat FOREIGN KEY (bplBoat) REFERENCES tblboats (boaID) ON DELETE CASCADE,
  CONSTRAINT fk_bpl_event FOREIGN KEY (bplEvent) REFERENCES tblevents (evtID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Score sheet: one row per helm and race, written by the sign-on station and the results window.
-- rcsSignOnTime is stamped by the server when the row is inserted (a row put back from the archive
-- keeps its own time).
-- ---------------------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS tblracescoresheet (
  rcsEventName     VARCHAR(150) NOT NULL,
  rcsDate          DATE NOT NULL,
  rcsRaceNumber    INT NOT NULL,
  rcsSeries        VARCHAR(150) NULL,
  rcsStartPosition INT NULL,
  rcsClass         VARCHAR(150) NOT NULL,
  rcsSailNumber    VARCHAR(150) NULL,
  rcsHelmName      VARCHAR(150) NOT NULL,
  rcsSingleHanded  SMALLINT NULL DEFAULT 0,
  rcsSignedOn      SMALLINT NULL DEFAULT 0,
  rcsStarted       SMALLINT NULL DEFAULT 0,
  rcsRetired       SMALLINT NULL DEFAULT 0,
  rcsLap1          INT NULL,
  rcsLap2          INT NULL,
  rcsLap3          INT NULL,
  rcsLap4          INT NULL,
  rcsLap5          INT NULL,
  rcsLap6          INT NULL,
  rcsFinishTime    TIME NULL,
  rcsPosition      VARCHAR(150) NULL,
  rcsElapsed       INT NULL,
  rcsCrewName      VARCHAR(150) NULL,
  rcsClub          VARCHAR(150) NULL,
  rcsLaps          INT NULL,
  rcsSignOnTime    TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName),
  KEY ix_rcs_date (rcsDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Scored score-sheet rows: the same columns in the same order (so a re-opened race can be put back
-- with INSERT ... SELECT *), the key columns named rsa...; at most one row per key.
CREATE TABLE IF NOT EXISTS tblracescoresheetarchive (
  rsaEventName     VARCHAR(150) NOT NULL,
  rsaDate          DATE NOT NULL,
  rsaRaceNumber    INT NOT NULL,
  rcsSeries        VARCHAR(150) NULL,
  rcsStartPosition INT NULL,
  rcsClass         VARCHAR(150) NOT NULL,
  rcsSailNumber    VARCHAR(150) NULL,
  rcsHelmName      VARCHAR(150) NOT NULL,
  rcsSingleHanded  SMALLINT NULL DEFAULT 0,
  rcsSignedOn      SMALLINT NULL DEFAULT 0,
  rcsStarted       SMALLINT NULL DEFAULT 0,
  rcsRetired       SMALLINT NULL DEFAULT 0,
  rcsLap1          INT NULL,
  rcsLap2          INT NULL,
  rcsLap3          INT NULL,
  rcsLap4          INT NULL,
  rcsLap5          INT NULL,
  rcsLap6          INT NULL,
  rcsFinishTime    TIME NULL,
  rcsPosition      VARCHAR(150) NULL,
  rcsElapsed       INT NULL,
  rcsCrewName      VARCHAR(150) NULL,
  rcsClub          VARCHAR(150) NULL,
  rcsLaps          INT NULL,
  rcsSignOnTime    TIMESTAMP NULL DEFAULT NULL,
  PRIMARY KEY (rsaEventName, rsaDate, rsaRaceNumber, rcsClass, rcsHelmName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Results of scored races: one row per boat and race in the series it sailed in.
-- resPlace: place in the series in this race (NULL for a code); resPoints: low points (ties share
-- the average; DNS, DNF, OCS and other codes score the series' boats in the race + 1; DUTY scores
-- the average of the helm's other results in the series, NULL until there is one).
-- resLaps: laps sailed (the Lap presses, and for a finisher the lap its finish ended).
-- resCorrected: corrected seconds (handicap); in an average-lap race the corrected time of one lap
-- (seconds per lap for fleet boats) times the most laps sailed in the boat's flight; else NULL.
CREATE TABLE IF NOT EXISTS tblresults (
  resID            INT NOT NULL AUTO_INCREMENT,
  resRace          INT NOT NULL,
  resSeries        INT NULL,
  resSeriesName    VARCHAR(150) NOT NULL DEFAULT '',
  resHandicap      TINYINT NOT NULL DEFAULT 0,
  resEventName     VARCHAR(150) NOT NULL,
  resDate          DATE NOT NULL,
  resRaceNumber    INT NOT NULL,
  resClass         VARCHAR(150) NOT NULL,
  resSailNumber    VARCHAR(150) NULL,
  resHelmName      VARCHAR(150) NOT NULL,
  resCrewName      VARCHAR(150) NULL,
  resClub          VARCHAR(150) NULL,
  resStartPosition INT NULL,
  resSingleHanded  SMALLINT NOT NULL DEFAULT 0,
  resPY            INT NULL,
  resLaps          INT NULL,
  resElapsed       INT NULL,
  resCorrected     DECIMAL(10,1) NULL,
  resPosition      VARCHAR(150) NULL,
  resCode          VARCHAR(10) NULL,
  resPlace         INT NULL,
  resPoints        DECIMAL(6,1) NULL,
  PRIMARY KEY (resID),
  UNIQUE KEY ux_res_boat (resRace, resClass, resHelmName),
  KEY ix_res_series (resSeries, resHelmName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Entries of an event and their categories
-- ---------------------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS tblentries (
  entID       INT NOT NULL AUTO_INCREMENT,
  entEvent    INT NOT NULL,
  entHelmName VARCHAR(150) NOT NULL,
  entSeries   VARCHAR(150) NOT NULL DEFAULT '',
  entClass    VARCHAR(150) NOT NULL DEFAULT '',
  PRIMARY KEY (entID),
  UNIQUE KEY ux_ent (entEvent, entHelmName, entSeries, entClass),
  CONSTRAINT fk_ent_event FOREIGN KEY (entEvent) REFERENCES tblevents (evtID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ecnEvent is the event's evtID; categories with ecnOrder 0 or less are not used.
CREATE TABLE IF NOT EXISTS tblcategories (
  ecnID    INT NOT NULL AUTO_INCREMENT,
  ecnEvent INT NOT NULL,
  ecnName  VARCHAR(150) NOT NULL,
  ecnOrder INT NOT NULL DEFAULT 0,
  PRIMARY KEY (ecnID),
  KEY ix_ecn_event (ecnEvent),
  CONSTRAINT fk_ecn_event FOREIGN KEY (ecnEvent) REFERENCES tblevents (evtID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS tblcategoryitems (
  eciID       INT NOT NULL AUTO_INCREMENT,
  eciCategory INT NOT NULL,
  eciValue    VARCHAR(150) NOT NULL,
  PRIMARY KEY (eciID),
  KEY ix_eci_category (eciCategory),
  CONSTRAINT fk_eci_category FOREIGN KEY (eciCategory) REFERENCES tblcategories (ecnID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS tblentrycategories (
  ecyEntry INT NOT NULL,
  ecyItem  INT NOT NULL,
  PRIMARY KEY (ecyEntry, ecyItem),
  KEY ix_ecy_item (ecyItem),
  CONSTRAINT fk_ecy_entry FOREIGN KEY (ecyEntry) REFERENCES tblentries (entID) ON DELETE CASCADE,
  CONSTRAINT fk_ecy_item FOREIGN KEY (ecyItem) REFERENCES tblcategoryitems (eciID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Duty information of the day: one row per date, a column per field of the duty form.
-- ---------------------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS duty_userinfo (
  duiID         INT NOT NULL AUTO_INCREMENT,
  duiDate       DATE NOT NULL,
  duiPRO_name   VARCHAR(150) NULL,
  duiARO_name   VARCHAR(150) NULL,
  duiOther_Info VARCHAR(2000) NULL,
  duiRace1      VARCHAR(1000) NULL,
  duiRace2      VARCHAR(1000) NULL,
  duiRace3      VARCHAR(1000) NULL,
  duiRace4      VARCHAR(1000) NULL,
  duiRace5      VARCHAR(1000) NULL,
  duiRace6      VARCHAR(1000) NULL,
  duiRace7      VARCHAR(1000) NULL,
  duiRace8      VARCHAR(1000) NULL,
  duiRace9      VARCHAR(1000) NULL,
  duiRaceIDs    VARCHAR(120) NULL,
  PRIMARY KEY (duiID),
  UNIQUE KEY ux_dui_date (duiDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
-- duiRaceIDs: the racID of the race whose notes each of duiRace1..duiRace9 holds, comma-separated
-- in that order, so a note stays with its race whatever row the race has in a later programme. A
-- row written without it (NULL) holds the notes by programme row. Added to a database made before.
ALTER TABLE duty_userinfo ADD COLUMN IF NOT EXISTS duiRaceIDs VARCHAR(120) NULL AFTER duiRace9;

-- ---------------------------------------------------------------------------------------------
-- Courses published by the course designer, and suggested courses ("Course hhh-n").
-- ---------------------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS courses (
  cseID               INT NOT NULL AUTO_INCREMENT,
  cseDate             DATE NOT NULL,
  cseEvent            VARCHAR(150) NOT NULL DEFAULT '',
  cseRaceNumber       VARCHAR(20) NOT NULL DEFAULT '',
  cseStart            VARCHAR(20) NOT NULL DEFAULT '',
  cseLaps             VARCHAR(20) NOT NULL DEFAULT '',
  cseFileName         VARCHAR(500) NOT NULL DEFAULT '',
  cseFlights          VARCHAR(1000) NOT NULL DEFAULT '',
  cseMarkInfo         VARCHAR(2000) NOT NULL DEFAULT '',
  cseStartGate        VARCHAR(500) NOT NULL DEFAULT '',
  cseFinishGate       VARCHAR(500) NOT NULL DEFAULT '',
  cseTHRUGate         VARCHAR(500) NOT NULL DEFAULT '',
  cseIncludeMidPoints TINYINT NOT NULL DEFAULT 0,
  cseTimeStamp        TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (cseID),
  KEY ix_cse_event (cseEvent),
  KEY ix_cse_date (cseDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Training sessions and their attendance register
-- ---------------------------------------------------------------------------------------------
CREATE TABLE IF NOT EXISTS train_sessions (
  traSessionID        INT NOT NULL AUTO_INCREMENT,
  traSessionName      VARCHAR(300) NOT NULL DEFAULT '',
  traSessionDate      DATE NOT NULL,
  traSessionStartTime TIME NOT NULL,
  traSessionEndTime   TIME NOT NULL,
  PRIMARY KEY (traSessionID),
  KEY ix_tra_date (traSessionDate, traSessionStartTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS train_register (
  traRegID       INT NOT NULL AUTO_INCREMENT,
  traRegInitials VARCHAR(12) NOT NULL DEFAULT '',
  traRegName     VARCHAR(300) NOT NULL,
  PRIMARY KEY (traRegID),
  KEY ix_trareg_name (traRegName)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS train_attends (
  trattSessID    INT NOT NULL,
  trattRegID     INT NOT NULL,
  trattClubBoat  SMALLINT NOT NULL DEFAULT 0,
  trattPaid      SMALLINT NOT NULL DEFAULT 0,
  trattBoatClass VARCHAR(150) NOT NULL DEFAULT '',
  PRIMARY KEY (trattSessID, trattRegID),
  KEY ix_tratt_reg (trattRegID),
  CONSTRAINT fk_tratt_session FOREIGN KEY (trattSessID) REFERENCES train_sessions (traSessionID) ON DELETE CASCADE,
  CONSTRAINT fk_tratt_reg FOREIGN KEY (trattRegID) REFERENCES train_register (traRegID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------------------------
-- Every class allowed in each series of an event, with the series' flight and the preference.
CREATE OR REPLACE VIEW vwclasseseligibleforseriesbyname AS
  SELECT e.evtName          AS cesEvent,
         s.serName          AS cesSeries,
         s.serStartPosition AS cesStartPosition,
         c.clsName          AS cesClass,
         sc.sclPreference   AS cesPreference
    FROM tblseriesclasses sc
    JOIN tblseries s  ON s.serID = sc.sclSeries
    JOIN tblevents e  ON e.evtID = s.serEvent
    JOIN tblclasses c ON c.clsID = sc.sclClass;

-- Boats known for an event with a search text (helm, sail number, class).
CREATE OR REPLACE VIEW vwboatplacesearchnew AS
  SELECT c.clsName       AS bpsClass,
         b.boaHelmName   AS bpsHelmName,
         b.boaSailNumber AS bpsSailNumber,
         CAST(CONCAT_WS(' ', b.boaHelmName, b.boaSailNumber, c.clsName) AS CHAR(459)) AS bpsSearch,
         b.boaCrewName   AS bpsCrewName,
         b.boaClub       AS bpsClub,
         e.evtName       AS bpsEventName
    -- read from the event: an event's boats are found by ix_bpl_event and then by their keys,
    -- whatever the statistics say, never by walking every boat of the table
    FROM tblevents e
    STRAIGHT_JOIN tblboatplaces p ON p.bplEvent = e.evtID
    STRAIGHT_JOIN tblboats b      ON b.boaID = p.bplBoat
    STRAIGHT_JOIN tblclasses c    ON c.clsID = b.boaClass;

-- The training session running now: today's, from 30 minutes before its start to its end.
CREATE OR REPLACE VIEW vwactivetrainsessions AS
  SELECT traSessionID, traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime
    FROM train_sessions
   WHERE traSessionDate = CURDATE()
     AND CURRENT_TIME() >= SUBTIME(traSessionStartTime, '00:30:00')
     AND CURRENT_TIME() <= traSessionEndTime
   ORDER BY traSessionStartTime, traSessionID;

-- One row per race and sailing series (start position 1..6) of the race's event: the series'
-- actual start time and state are those of its flight. Updatable (sraStartTime, sraStatus), so
-- "UPDATE tblseriesraces ... SET sraStartTime = ..., sraStatus = ..." sets the flight's values;
-- rows cannot be inserted or deleted here (they come with the race and its event's series).
CREATE OR REPLACE ALGORITHM=MERGE VIEW tblseriesraces AS
  SELECT f.fstRace      AS sraRace,
         s.serID        AS sraSeries,
         f.fstStartTime AS sraStartTime,
         f.fstStatus    AS sraStatus
    FROM tblflightstarts f
    JOIN tblraces r  ON r.racID = f.fstRace
    JOIN tblseries s ON s.serEvent = r.racEvent AND s.serStartPosition = f.fstFlight;

-- ---------------------------------------------------------------------------------------------
-- Triggers
-- ---------------------------------------------------------------------------------------------
DROP TRIGGER IF EXISTS trg_pro_info_stamp;
DROP TRIGGER IF EXISTS trg_so_info_stamp;
DROP TRIGGER IF EXISTS trg_rcs_signon_stamp;
DROP TRIGGER IF EXISTS trg_races_flights;

DELIMITER $$

-- Server-filled values stay server-filled when a client sends NULL for them; an empty message
-- text sent as NULL is stored as empty text.
CREATE TRIGGER trg_pro_info_stamp BEFORE INSERT ON pro_info FOR EACH ROW
BEGIN
  IF NEW.uiLastUpdated IS NULL THEN SET NEW.uiLastUpdated = CURRENT_TIMESTAMP(); END IF;
  SET NEW.uiMsgInfo = COALESCE(NEW.uiMsgInfo, ''), NEW.uiBigStuff = COALESCE(NEW.uiBigStuff, '');
END$$

CREATE TRIGGER trg_so_info_stamp BEFORE INSERT ON so_info FOR EACH ROW
BEGIN
  IF NEW.uiLastUpdated IS NULL THEN SET NEW.uiLastUpdated = CURRENT_TIMESTAMP(); END IF;
  SET NEW.uiMsgInfo = COALESCE(NEW.uiMsgInfo, ''), NEW.uiBigStuff = COALESCE(NEW.uiBigStuff, '');
END$$

CREATE TRIGGER trg_rcs_signon_stamp BEFORE INSERT ON tblracescoresheet FOR EACH ROW
BEGIN
  IF NEW.rcsSignOnTime IS NULL THEN SET NEW.rcsSignOnTime = CURRENT_TIMESTAMP(); END IF;
END$$

-- Every race has its six flights.
CREATE TRIGGER trg_races_flights AFTER INSERT ON tblraces FOR EACH ROW
BEGIN
  INSERT INTO tblflightstarts (fstRace, fstFlight)
    VALUES (NEW.racID, 1), (NEW.racID, 2), (NEW.racID, 3), (NEW.racID, 4), (NEW.racID, 5), (NEW.racID, 6);
END$$

DELIMITER ;

-- ---------------------------------------------------------------------------------------------
-- Stored procedures
-- ---------------------------------------------------------------------------------------------
DROP PROCEDURE IF EXISTS StartRace;
DROP PROCEDURE IF EXISTS UpdateScoresAfterRaceWithCats;
DROP PROCEDURE IF EXISTS AppendNewScoreSheetEntries;

DELIMITER $$

-- Records the actual start of one flight of a race: the flight's start time (read back by every
-- series of the flight as tblseriesraces.sraStartTime) and the race's count of recorded starts.
-- Exactly two rows are affected on success (the flight and the race); a race that does not exist,
-- a flight outside 1..6 or a missing time is an error.
CREATE PROCEDURE StartRace(IN pRaceDate DATE, IN pEventName VARCHAR(150), IN pRaceNumber INT,
                           IN pFlight INT, IN pStartTime TIME)
  MODIFIES SQL DATA
BEGIN
  DECLARE vRace INT DEFAULT NULL;
  DECLARE vMsg VARCHAR(255);

  IF pFlight IS NULL OR pFlight < 1 OR pFlight > 6 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'StartRace: the flight must be 1 to 6';
  END IF;
  IF pStartTime IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'StartRace: no start time given';
  END IF;

  SET vRace = (SELECT r.racID FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent
                WHERE r.racDate = pRaceDate AND e.evtName = pEventName AND r.racNumber = pRaceNumber);
  IF vRace IS NULL THEN
    SET vMsg = CONCAT('StartRace: no race ', COALESCE(pRaceNumber, '?'), ' of event "',
                      COALESCE(pEventName, ''), '" on ', COALESCE(pRaceDate, '?'));
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vMsg;
  END IF;

  IF EXISTS (SELECT 1 FROM tblflightstarts WHERE fstRace = vRace AND fstFlight = pFlight) THEN
    UPDATE tblraces r
      JOIN tblflightstarts f ON f.fstRace = r.racID AND f.fstFlight = pFlight
       SET f.fstStartTime = pStartTime,
           f.fstStatus = IF(f.fstStatus IN ('finished', 'scored'), f.fstStatus, 'started'),
           f.fstRecorded = f.fstRecorded + 1,
           r.racStartsRecorded = r.racStartsRecorded + 1
     WHERE r.racID = vRace;
  ELSE
    INSERT INTO tblflightstarts (fstRace, fstFlight, fstStartTime, fstStatus, fstRecorded)
      VALUES (vRace, pFlight, pStartTime, 'started', 1);
    UPDATE tblraces SET racStartsRecorded = racStartsRecorded + 1 WHERE racID = vRace;
  END IF;
END$$

-- Scores every race whose racStatus is 'finished', in one transaction:
--  * each score-sheet row goes to its series: the event's series named in rcsSeries, else the
--    series of its flight that admits its class (highest preference), else the flight's series
--    (handicap first); rows that fit no series are scored together under their own series text;
--  * handicap series (serHandicap 1): corrected time = elapsed x 1000 / Portsmouth yardstick
--    (clsPYRSH when sailed single-handed and the class has one, else clsPYR), rounded to the
--    second; in an average-lap race (racAverageLapHandicap 1) boats are ranked on the corrected
--    time of one lap (elapsed / laps x 1000 / yardstick, to 0.1 s), published times that by the
--    most laps sailed in the boat's flight; finishers without a yardstick follow the corrected
--    ones by elapsed time, finishers without a time follow by finishing position;
--  * laps sailed: the Lap presses (rcsLaps), and one more for a finisher, whose finish ended its
--    last lap;
--  * fleet series, and every series of a pursuit race: finishing order (rcsPosition); in an
--    average-lap race fleet boats are ranked on time per lap (published likewise);
--  * low points: place = points, ties share the average; DNS, DNF, OCS and any other code score
--    the number of boats of the series in the race (duty helms not counted) + 1; a row without a
--    position or time scores DNS when it did not start, else DNF; DUTY scores the average of the
--    helm's other results in the series (recomputed on every run; NULL while there is none);
--  * the race's results replace any earlier ones in tblresults, its rows replace any earlier ones
--    in tblracescoresheetarchive and leave tblracescoresheet (a finished race whose rows are only
--    in the archive is scored from the archive), and the race and its flights become 'scored'.
CREATE PROCEDURE UpdateScoresAfterRaceWithCats()
  MODIFIES SQL DATA
BEGIN
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;

  DROP TEMPORARY TABLE IF EXISTS tmp_score_races;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_rows;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_ranks;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_duty;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_flights;

  CREATE TEMPORARY TABLE tmp_score_races (
    racID       INT NOT NULL PRIMARY KEY,
    evtID       INT NOT NULL,
    evtName     VARCHAR(150) NOT NULL,
    racDate     DATE NOT NULL,
    racNumber   INT NOT NULL,
    avgLap      TINYINT NOT NULL,
    pursuit     TINYINT NOT NULL,
    fromArchive TINYINT NOT NULL DEFAULT 0
  ) DEFAULT CHARSET=utf8mb4;

  CREATE TEMPORARY TABLE tmp_score_rows LIKE tblracescoresheet;
  ALTER TABLE tmp_score_rows
    ADD COLUMN racID INT NULL, ADD COLUMN evtID INT NULL,
    ADD COLUMN avgLap TINYINT NOT NULL DEFAULT 0, ADD COLUMN pursuit TINYINT NOT NULL DEFAULT 0,
    ADD COLUMN serID INT NULL, ADD COLUMN serName VARCHAR(150) NULL,
    ADD COLUMN handicap TINYINT NOT NULL DEFAULT 0, ADD COLUMN py INT NULL,
    ADD COLUMN posText VARCHAR(150) NOT NULL DEFAULT '', ADD COLUMN code VARCHAR(10) NULL,
    ADD COLUMN finisher TINYINT NOT NULL DEFAULT 0, ADD COLUMN laps INT NOT NULL DEFAULT 0,
    ADD COLUMN grpKey VARCHAR(200) NULL,
    ADD COLUMN sortGroup INT NULL, ADD COLUMN sortValue DECIMAL(16,3) NULL,
    ADD COLUMN corrected DECIMAL(10,1) NULL, ADD COLUMN place INT NULL,
    ADD COLUMN points DECIMAL(6,1) NULL;

  CREATE TEMPORARY TABLE tmp_score_ranks (
    rcsEventName VARCHAR(150) NOT NULL, rcsDate DATE NOT NULL, rcsRaceNumber INT NOT NULL,
    rcsClass VARCHAR(150) NOT NULL, rcsHelmName VARCHAR(150) NOT NULL,
    rk INT NULL, ties INT NULL, boats INT NULL,
    PRIMARY KEY (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName)
  ) DEFAULT CHARSET=utf8mb4;

  -- The most laps a finisher sailed in each flight of a race.
  CREATE TEMPORARY TABLE tmp_score_flights (
    racID INT NOT NULL, flight INT NOT NULL, maxLaps INT NOT NULL,
    PRIMARY KEY (racID, flight)
  ) DEFAULT CHARSET=utf8mb4;

  CREATE TEMPORARY TABLE tmp_score_duty (
    resSeries INT NOT NULL, resHelmName VARCHAR(150) NOT NULL, avgPoints DECIMAL(6,1) NULL,
    PRIMARY KEY (resSeries, resHelmName)
  ) DEFAULT CHARSET=utf8mb4;

  START TRANSACTION;

  INSERT INTO tmp_score_races (racID, evtID, evtName, racDate, racNumber, avgLap, pursuit)
    SELECT r.racID, e.evtID, e.evtName, r.racDate, r.racNumber,
           IF(r.racAverageLapHandicap = 1, 1, 0), IF(r.racIsPursuit > 0, 1, 0)
      FROM tblraces r JOIN tblevents e ON e.evtID = r.racEvent
     WHERE r.racStatus = 'finished'
       FOR UPDATE;

  UPDATE tmp_score_races t
     SET t.fromArchive = 1
   WHERE NOT EXISTS (SELECT 1 FROM tblracescoresheet s
                      WHERE s.rcsEventName = t.evtName AND s.rcsDate = t.racDate
                        AND s.rcsRaceNumber = t.racNumber);

  INSERT INTO tmp_score_rows
    (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,
     rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsLap1, rcsLap2, rcsLap3,
     rcsLap4, rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed, rcsCrewName, rcsClub,
     rcsLaps, rcsSignOnTime, racID, evtID, avgLap, pursuit)
    SELECT s.rcsEventName, s.rcsDate, s.rcsRaceNumber, s.rcsSeries, s.rcsStartPosition, s.rcsClass,
           s.rcsSailNumber, s.rcsHelmName, s.rcsSingleHanded, s.rcsSignedOn, s.rcsStarted,
           s.rcsRetired, s.rcsLap1, s.rcsLap2, s.rcsLap3, s.rcsLap4, s.rcsLap5, s.rcsLap6,
           s.rcsFinishTime, s.rcsPosition, s.rcsElapsed, s.rcsCrewName, s.rcsClub, s.rcsLaps,
           s.rcsSignOnTime, t.racID, t.evtID, t.avgLap, t.pursuit
      FROM tblracescoresheet s
      JOIN tmp_score_races t ON s.rcsEventName = t.evtName AND s.rcsDate = t.racDate
                            AND s.rcsRaceNumber = t.racNumber
     WHERE t.fromArchive = 0
       FOR UPDATE;

  INSERT INTO tmp_score_rows
    (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,
     rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsLap1, rcsLap2, rcsLap3,
     rcsLap4, rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed, rcsCrewName, rcsClub,
     rcsLaps, rcsSignOnTime, racID, evtID, avgLap, pursuit)
    SELECT a.rsaEventName, a.rsaDate, a.rsaRaceNumber, a.rcsSeries, a.rcsStartPosition, a.rcsClass,
           a.rcsSailNumber, a.rcsHelmName, a.rcsSingleHanded, a.rcsSignedOn, a.rcsStarted,
           a.rcsRetired, a.rcsLap1, a.rcsLap2, a.rcsLap3, a.rcsLap4, a.rcsLap5, a.rcsLap6,
           a.rcsFinishTime, a.rcsPosition, a.rcsElapsed, a.rcsCrewName, a.rcsClub, a.rcsLaps,
           a.rcsSignOnTime, t.racID, t.evtID, t.avgLap, t.pursuit
      FROM tblracescoresheetarchive a
      JOIN tmp_score_races t ON a.rsaEventName = t.evtName AND a.rsaDate = t.racDate
                            AND a.rsaRaceNumber = t.racNumber
     WHERE t.fromArchive = 1;

  -- Series of each row.
  UPDATE tmp_score_rows x
     SET x.serID = COALESCE(
           (SELECT s.serID FROM tblseries s
             WHERE s.serEvent = x.evtID AND s.serName = TRIM(x.rcsSeries)
             ORDER BY s.serID LIMIT 1),
           (SELECT s.serID FROM tblseries s
              JOIN tblseriesclasses sc ON sc.sclSeries = s.serID
              JOIN tblclasses c ON c.clsID = sc.sclClass
             WHERE s.serEvent = x.evtID AND s.serStartPosition = x.rcsStartPosition
               AND c.clsName = x.rcsClass
             ORDER BY sc.sclPreference DESC, s.serID LIMIT 1),
           (SELECT s.serID FROM tblseries s
             WHERE s.serEvent = x.evtID AND s.serStartPosition = x.rcsStartPosition
             ORDER BY s.serHandicap DESC, s.serID LIMIT 1));

  UPDATE tmp_score_rows x
    LEFT JOIN tblseries s ON s.serID = x.serID
    LEFT JOIN tblclasses c ON c.clsName = x.rcsClass
     SET x.serName  = COALESCE(s.serName, TRIM(x.rcsSeries), ''),
         x.handicap = COALESCE(s.serHandicap, 0),
         x.py = CASE WHEN x.rcsSingleHanded = 1 AND c.clsPYRSH > 0 THEN c.clsPYRSH
                     WHEN c.clsPYR > 0 THEN c.clsPYR
                     ELSE NULL END,
         x.posText = UPPER(TRIM(COALESCE(x.rcsPosition, '')));

  UPDATE tmp_score_rows x
     SET x.grpKey = CONCAT(x.racID, ':', COALESCE(CONCAT('s', x.serID), CONCAT('t', x.serName))),
         x.code = CASE
                    WHEN x.posText REGEXP '^[0-9]+$' AND CAST(x.posText AS UNSIGNED) > 0 THEN NULL
                    WHEN x.posText NOT IN ('', '0') THEN LEFT(x.posText, 10)
                    WHEN COALESCE(x.rcsElapsed, 0) > 0 THEN NULL
                    WHEN COALESCE(x.rcsStarted, 0) = 0 AND COALESCE(x.rcsRetired, 0) = 0 THEN 'DNS'
                    ELSE 'DNF'
                  END;

  UPDATE tmp_score_rows x SET x.finisher = IF(x.code IS NULL, 1, 0);
  UPDATE tmp_score_rows x SET x.laps = GREATEST(COALESCE(x.rcsLaps, 0), 0) + x.finisher;

  INSERT INTO tmp_score_flights (racID, flight, maxLaps)
    SELECT racID, COALESCE(rcsStartPosition, 0), MAX(laps)
      FROM tmp_score_rows
     WHERE finisher = 1
     GROUP BY racID, COALESCE(rcsStartPosition, 0);

  -- Ranking keys of the finishers: (sortGroup, sortValue), lower is better.
  UPDATE tmp_score_rows x
     SET x.corrected = CASE
           WHEN x.pursuit = 1 OR COALESCE(x.rcsElapsed, 0) <= 0 THEN NULL
           WHEN x.handicap = 1 AND x.py IS NOT NULL AND x.avgLap = 1
             THEN ROUND(x.rcsElapsed * 1000 / (x.py * x.laps), 1)
           WHEN x.handicap = 1 AND x.py IS NOT NULL
             THEN ROUND(x.rcsElapsed * 1000 / x.py, 0)
           WHEN x.handicap = 0 AND x.avgLap = 1
             THEN ROUND(x.rcsElapsed / x.laps, 1)
           ELSE NULL END
   WHERE x.finisher = 1;

  UPDATE tmp_score_rows x
     SET x.sortGroup = CASE
           WHEN x.corrected IS NOT NULL THEN 0
           WHEN x.pursuit = 0 AND (x.handicap = 1 OR x.avgLap = 1) AND COALESCE(x.rcsElapsed, 0) > 0 THEN 1
           WHEN x.posText REGEXP '^[0-9]+$' AND (x.pursuit = 1 OR (x.handicap = 0 AND x.avgLap = 0)) THEN 0
           WHEN x.posText REGEXP '^[0-9]+$' THEN 2
           ELSE 3 END,
         x.sortValue = CASE
           WHEN x.corrected IS NOT NULL THEN x.corrected
           WHEN x.pursuit = 0 AND (x.handicap = 1 OR x.avgLap = 1) AND COALESCE(x.rcsElapsed, 0) > 0
             THEN x.rcsElapsed / IF(x.avgLap = 1, x.laps, 1)
           WHEN x.posText REGEXP '^[0-9]+$' THEN CAST(x.posText AS UNSIGNED)
           ELSE COALESCE(x.rcsElapsed, 0) END
   WHERE x.finisher = 1;

  INSERT INTO tmp_score_ranks (rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName, rk, ties, boats)
    SELECT rcsEventName, rcsDate, rcsRaceNumber, rcsClass, rcsHelmName,
           RANK() OVER (PARTITION BY grpKey, finisher ORDER BY sortGroup, sortValue),
           COUNT(*) OVER (PARTITION BY grpKey, finisher, sortGroup, sortValue),
           SUM(IF(code = 'DUTY', 0, 1)) OVER (PARTITION BY grpKey)
      FROM tmp_score_rows;

  UPDATE tmp_score_rows x
    JOIN tmp_score_ranks k ON k.rcsEventName = x.rcsEventName AND k.rcsDate = x.rcsDate
                          AND k.rcsRaceNumber = x.rcsRaceNumber AND k.rcsClass = x.rcsClass
                          AND k.rcsHelmName = x.rcsHelmName
     SET x.place  = IF(x.finisher = 1, k.rk, NULL),
         x.points = CASE WHEN x.finisher = 1 THEN k.rk + (k.ties - 1) / 2
                         WHEN x.code = 'DUTY' THEN NULL
                         ELSE k.boats + 1 END;

  -- Average lap: ranked on one lap, published over the laps of the flight's leaders.
  UPDATE tmp_score_rows x
    JOIN tmp_score_flights f ON f.racID = x.racID AND f.flight = COALESCE(x.rcsStartPosition, 0)
     SET x.corrected = x.corrected * f.maxLaps
   WHERE x.avgLap = 1 AND x.corrected IS NOT NULL;

  -- Results.
  DELETE res FROM tblresults res JOIN tmp_score_races t ON res.resRace = t.racID;

  INSERT INTO tblresults
    (resRace, resSeries, resSeriesName, resHandicap, resEventName, resDate, resRaceNumber, resClass,
     resSailNumber, resHelmName, resCrewName, resClub, resStartPosition, resSingleHanded, resPY,
     resLaps, resElapsed, resCorrected, resPosition, resCode, resPlace, resPoints)
    SELECT racID, serID, COALESCE(serName, ''), handicap, rcsEventName, rcsDate, rcsRaceNumber,
           rcsClass, rcsSailNumber, rcsHelmName, rcsCrewName, rcsClub, rcsStartPosition,
           IF(COALESCE(rcsSingleHanded, 0) = 1, 1, 0), py, laps, rcsElapsed, corrected,
           rcsPosition, code, place, points
      FROM tmp_score_rows;

  -- Duty helms: the average of their other results in the series.
  INSERT INTO tmp_score_duty (resSeries, resHelmName, avgPoints)
    SELECT o.resSeries, o.resHelmName, ROUND(AVG(o.resPoints), 1)
      FROM tblresults o
     WHERE o.resSeries IN (SELECT DISTINCT serID FROM tmp_score_rows WHERE serID IS NOT NULL)
       AND COALESCE(o.resCode, '') <> 'DUTY' AND o.resPoints IS NOT NULL
     GROUP BY o.resSeries, o.resHelmName;

  UPDATE tblresults d
    LEFT JOIN tmp_score_duty a ON a.resSeries = d.resSeries AND a.resHelmName = d.resHelmName
     SET d.resPoints = a.avgPoints
   WHERE d.resCode = 'DUTY'
     AND d.resSeries IN (SELECT DISTINCT serID FROM tmp_score_rows WHERE serID IS NOT NULL);

  -- The scored rows move to the archive (replacing what a re-opened race left there).
  DELETE a FROM tblracescoresheetarchive a
    JOIN tmp_score_races t ON a.rsaEventName = t.evtName AND a.rsaDate = t.racDate
                          AND a.rsaRaceNumber = t.racNumber;

  INSERT INTO tblracescoresheetarchive
    (rsaEventName, rsaDate, rsaRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,
     rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsLap1, rcsLap2, rcsLap3,
     rcsLap4, rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed, rcsCrewName, rcsClub,
     rcsLaps, rcsSignOnTime)
    SELECT rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,
           rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsLap1, rcsLap2, rcsLap3,
           rcsLap4, rcsLap5, rcsLap6, rcsFinishTime, rcsPosition, rcsElapsed, rcsCrewName, rcsClub,
           rcsLaps, rcsSignOnTime
      FROM tmp_score_rows;

  DELETE s FROM tblracescoresheet s
    JOIN tmp_score_rows x ON x.rcsEventName = s.rcsEventName AND x.rcsDate = s.rcsDate
                         AND x.rcsRaceNumber = s.rcsRaceNumber AND x.rcsClass = s.rcsClass
                         AND x.rcsHelmName = s.rcsHelmName;

  UPDATE tblraces r JOIN tmp_score_races t ON t.racID = r.racID SET r.racStatus = 'scored';
  UPDATE tblflightstarts f JOIN tmp_score_races t ON t.racID = f.fstRace SET f.fstStatus = 'scored';

  COMMIT;

  DROP TEMPORARY TABLE IF EXISTS tmp_score_races;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_rows;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_ranks;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_duty;
  DROP TEMPORARY TABLE IF EXISTS tmp_score_flights;
END$$

-- Adds an entry (event, helm, series, class) to tblentries for every score-sheet row that has none;
-- a new entry takes the category values the helm already has in the event (one per category).
CREATE PROCEDURE AppendNewScoreSheetEntries()
  MODIFIES SQL DATA
BEGIN
  DECLARE vLastID INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    ROLLBACK;
    RESIGNAL;
  END;

  START TRANSACTION;
  SET vLastID = (SELECT COALESCE(MAX(entID), 0) FROM tblentries FOR UPDATE);

  INSERT INTO tblentries (entEvent, entHelmName, entSeries, entClass)
    SELECT DISTINCT e.evtID, s.rcsHelmName, COALESCE(TRIM(s.rcsSeries), ''), s.rcsClass
      FROM tblracescoresheet s
      JOIN tblevents e ON e.evtName = s.rcsEventName
     WHERE NOT EXISTS (SELECT 1 FROM tblentries n
                        WHERE n.entEvent = e.evtID AND n.entHelmName = s.rcsHelmName
                          AND n.entSeries = COALESCE(TRIM(s.rcsSeries), '') AND n.entClass = s.rcsClass)
     ORDER BY 1, 2, 3, 4;

  INSERT INTO tblentrycategories (ecyEntry, ecyItem)
    SELECT n.entID, MIN(c.ecyItem)
      FROM tblentries n
      JOIN tblentries o ON o.entEvent = n.entEvent AND o.entHelmName = n.entHelmName
                       AND o.entID <= vLastID
      JOIN tblentrycategories c ON c.ecyEntry = o.entID
      JOIN tblcategoryitems i ON i.eciID = c.ecyItem
     WHERE n.entID > vLastID
     GROUP BY n.entID, i.eciCategory;

  COMMIT;
END$$

DELIMITER ;
