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

-- One row per race and series of the race's event, made by the triggers below whenever a race or a
-- series is added (never insert these rows by hand: update them). sraStartTime is the actual start
-- of the series' flight; sraStatus 'not started', 'started', 'finished', 'scored'.
CREATE TABLE IF NOT EXISTS tblseriesraces (
  sraRace      INT NOT NULL,
  sraSeries    INT NOT NULL,
  sraStartTime TIME NULL,
  sraStatus    VARCHAR(20) NOT NULL DEFAULT 'not started',
  PRIMARY KEY (sraRace, sraSeries),
  KEY ix_sra_series (sraSeries),
  CONSTRAINT fk_sra_race FOREIGN KEY (sraRace) REFERENCES tblraces (racID) ON DELETE CASCADE,
  CONSTRAINT fk_sra_series FOREIGN KEY (sraSeries) REFERENCES tblseries (serID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The actual start of each flight of a race as recorded by StartRace (flights without a series
-- are recorded too). fstRecorded counts how often the start was recorded.
CREATE TABLE IF NOT EXISTS tblflightstarts (
  fstRace      INT NOT NULL,
  fstFlight    TINYINT NOT NULL,
  fstStartTime TIME NULL,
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
-- resCorrected: corrected seconds (handicap), seconds per lap (average-lap fleet), else NULL.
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
  PRIMARY KEY (duiID),
  UNIQUE KEY ux_dui_date (duiDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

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
    FROM tblboatplaces p
    JOIN tblboats b   ON b.boaID = p.bplBoat
    JOIN tblclasses c ON c.clsID = b.boaClass
    JOIN tblevents e  ON e.evtID = p.bplEvent;

-- The training session running now: today's, from 30 minutes before its start to its end.
CREATE OR REPLACE VIEW vwactivetrainsessions AS
  SELECT traSessionID, traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime
    FROM train_sessions
   WHERE traSessionDate = CURDATE()
     AND CURRENT_TIME() >= SUBTIME(traSessionStartTime, '00:30:00')
     AND CURRENT_TIME() <= traSessionEndTime
   ORDER BY traSessionStartTime, traSessionID;

-- ---------------------------------------------------------------------------------------------
-- Triggers
-- ---------------------------------------------------------------------------------------------
DROP TRIGGER IF EXISTS trg_pro_info_stamp;
DROP TRIGGER IF EXISTS trg_so_info_stamp;
DROP TRIGGER IF EXISTS trg_rcs_signon_stamp;
DROP TRIGGER IF EXISTS trg_races_seriesraces;
DROP TRIGGER IF EXISTS trg_series_seriesraces;

DELIMITER $$

-- Server-filled values stay server-filled when a client sends NULL for them.
CREATE TRIGGER trg_pro_info_stamp BEFORE INSERT ON pro_info FOR EACH ROW
BEGIN
  IF NEW.uiLastUpdated IS NULL THEN SET NEW.uiLastUpdated = CURRENT_TIMESTAMP(); END IF;
END$$

CREATE TRIGGER trg_so_info_stamp BEFORE INSERT ON so_info FOR EACH ROW
BEGIN
  IF NEW.uiLastUpdated IS NULL THEN SET NEW.uiLastUpdated = CURRENT_TIMESTAMP(); END IF;
END$$

CREATE TRIGGER trg_rcs_signon_stamp BEFORE INSERT ON tblracescoresheet FOR EACH ROW
BEGIN
  IF NEW.rcsSignOnTime IS NULL THEN SET NEW.rcsSignOnTime = CURRENT_TIMESTAMP(); END IF;
END$$

-- Every race has a tblseriesraces row for each series of its event.
CREATE TRIGGER trg_races_seriesraces AFTER INSERT ON tblraces FOR EACH ROW
BEGIN
  INSERT INTO tblseriesraces (sraRace, sraSeries)
    SELECT NEW.racID, s.serID FROM tblseries s
     WHERE s.serEvent = NEW.racEvent
       AND NOT EXISTS (SELECT 1 FROM tblseriesraces x WHERE x.sraRace = NEW.racID AND x.sraSeries = s.serID);
END$$

CREATE TRIGGER trg_series_seriesraces AFTER INSERT ON tblseries FOR EACH ROW
BEGIN
  INSERT INTO tblseriesraces (sraRace, sraSeries)
    SELECT r.racID, NEW.serID FROM tblraces r
     WHERE r.racEvent = NEW.serEvent
       AND NOT EXISTS (SELECT 1 FROM tblseriesraces x WHERE x.sraRace = r.racID AND x.sraSeries = NEW.serID);
END$$

DELIMITER ;
