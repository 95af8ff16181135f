-- A demo race day for the racescoring database, dated on the day it is loaded.
-- Load it on top of db/schema.sql; loading it again on a later day adds that day's races and
-- leaves everything else as it is.
--   Sunday Series (963Go, one sign-on for all races): races 1 and 2; ILCA fleet on flight 1, Solo
--     fleet on flight 2, Handicap on flight 3, Junior handicap on flight 4; race 1 has sign-ons.
--   Frostbite Trophy (541Go): race 1; Fast Handicap on flight 1, Slow Handicap on flight 2.
--   Junior Training Races (321Go): race 1; Optimist fleet on flight 1, Junior handicap on flight 2.
--   Evening Pursuit (541Go): race 1, a pursuit race; every adopted class (yardsticks 980 to 1635)
--     in one series on flight 1, so the calculator spreads the starts over a good half hour;
--     nine helms of nine classes have signed on.
-- 48 boats in 17 adopted classes with Portsmouth yardsticks (and six visitors' classes); a
-- training session this evening. The sign-on station's club follows at the end of the file.

SET NAMES utf8mb4;

INSERT IGNORE INTO tblstartsequences (stsName)
  VALUES ('321Go'), ('541Go'), ('642Go'), ('842Go'), ('963Go');

-- Classes: name, yardstick, single-handed yardstick, crew.
INSERT INTO tblclasses (clsName, clsPYR, clsPYRSH, clsCrew) VALUES
  ('ILCA 7', 1100, 1100, 1), ('ILCA 6', 1147, 1147, 1), ('ILCA 4', 1208, 1208, 1),
  ('Solo', 1140, 1140, 1), ('Topper', 1365, 1365, 1), ('Optimist', 1635, 1635, 1),
  ('RS Feva XL', 1240, 1290, 2), ('Mirror', 1390, 1450, 2), ('Enterprise', 1120, 1150, 2),
  ('Merlin Rocket', 980, 980, 2), ('Wayfarer', 1102, 1130, 2), ('GP14', 1130, 1165, 2),
  ('RS200', 1046, 1046, 2), ('Finn', 1049, 1049, 1), ('Streaker', 1128, 1128, 1),
  ('RS Aero 7', 1063, 1063, 1), ('Laser Pico', 1330, 1330, 1), ('Fireball', 952, 952, 2),
  ('Albacore', 1040, 1040, 2), ('Firefly', 1172, 1172, 1), ('OK Dinghy', 1104, 1104, 1),
  ('National 12', 1066, 1066, 2), ('Scorpion', 1040, 1040, 2)
  ON DUPLICATE KEY UPDATE clsPYR = VALUES(clsPYR), clsPYRSH = VALUES(clsPYRSH), clsCrew = VALUES(clsCrew);

-- The first seventeen classes are adopted (five of them junior classes); the others are visitors'.
INSERT IGNORE INTO tbladoptedclasses (aclClass, aclFull, aclJunior)
  SELECT clsID, 1, IF(clsName IN ('ILCA 4', 'Topper', 'Optimist', 'RS Feva XL', 'Laser Pico'), 1, 0)
    FROM tblclasses
   WHERE clsName NOT IN ('Fireball', 'Albacore', 'Firefly', 'OK Dinghy', 'National 12', 'Scorpion');

INSERT IGNORE INTO tblevents (evtName, evtSignOn, evtStartSequence)
  SELECT 'Sunday Series', 0, stsID FROM tblstartsequences WHERE stsName = '963Go'
  UNION ALL SELECT 'Frostbite Trophy', 1, stsID FROM tblstartsequences WHERE stsName = '541Go'
  UNION ALL SELECT 'Junior Training Races', 1, stsID FROM tblstartsequences WHERE stsName = '321Go'
  UNION ALL SELECT 'Evening Pursuit', 1, stsID FROM tblstartsequences WHERE stsName = '541Go';

INSERT IGNORE INTO tblseries (serEvent, serName, serStartPosition, serHandicap)
  SELECT e.evtID, s.n, s.f, s.h
    FROM tblevents e
    JOIN (SELECT 'Sunday Series' AS ev, 'ILCA' AS n, 1 AS f, 0 AS h
          UNION ALL SELECT 'Sunday Series', 'Solo', 2, 0
          UNION ALL SELECT 'Sunday Series', 'Handicap', 3, 1
          UNION ALL SELECT 'Sunday Series', 'Junior', 4, 1
          UNION ALL SELECT 'Frostbite Trophy', 'Fast Handicap', 1, 1
          UNION ALL SELECT 'Frostbite Trophy', 'Slow Handicap', 2, 1
          UNION ALL SELECT 'Junior Training Races', 'Optimist', 1, 0
          UNION ALL SELECT 'Junior Training Races', 'Junior', 2, 1
          UNION ALL SELECT 'Evening Pursuit', 'Pursuit', 1, 1) s ON s.ev = e.evtName;

-- Classes allowed in each series (a class's own fleet is preferred to a handicap series).
INSERT IGNORE INTO tblseriesclasses (sclSeries, sclClass, sclPreference)
  SELECT s.serID, c.clsID,
         CASE WHEN s.serHandicap = 0 THEN 10 WHEN s.serName = 'Junior' THEN 5 ELSE 1 END
    FROM tblseries s
    JOIN tblevents e ON e.evtID = s.serEvent
    JOIN tblclasses c
    JOIN tbladoptedclasses a ON a.aclClass = c.clsID
   WHERE e.evtName IN ('Sunday Series', 'Frostbite Trophy', 'Junior Training Races', 'Evening Pursuit')
     AND ((s.serName = 'ILCA' AND c.clsName LIKE 'ILCA %')
       OR (s.serName = 'Pursuit')
       OR (s.serName = 'Solo' AND c.clsName = 'Solo')
       OR (s.serName = 'Optimist' AND c.clsName = 'Optimist')
       OR (s.serName = 'Handicap')
       OR (s.serName = 'Junior' AND a.aclJunior = 1)
       OR (s.serName = 'Fast Handicap' AND c.clsPYR < 1100)
       OR (s.serName = 'Slow Handicap' AND c.clsPYR >= 1100));

-- Today's races.
INSERT IGNORE INTO tblraces (racEvent, racDate, racNumber, racStartTime, racNotes, racStatus)
  SELECT e.evtID, CURDATE(), r.num, r.st, NULL, 'not started'
    FROM tblevents e
    JOIN (SELECT 'Sunday Series' AS ev, 1 AS num, '10:30:00' AS st
          UNION ALL SELECT 'Sunday Series', 2, '12:00:00'
          UNION ALL SELECT 'Frostbite Trophy', 1, '14:00:00'
          UNION ALL SELECT 'Junior Training Races', 1, '15:30:00'
          UNION ALL SELECT 'Evening Pursuit', 1, '17:00:00') r ON r.ev = e.evtName;

-- The evening race is a pursuit race.
UPDATE tblraces r JOIN tblevents e ON e.evtID = r.racEvent
   SET r.racIsPursuit = 1
 WHERE e.evtName = 'Evening Pursuit' AND r.racDate = CURDATE();

-- 48 boats: helm, crew (two-person classes), club and a sail number per class.
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName, boaCrewName, boaClub)
  WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 48),
  boats AS (
    SELECT n,
           CASE WHEN n <= 6 THEN 'ILCA 7' WHEN n <= 11 THEN 'ILCA 6' WHEN n <= 14 THEN 'ILCA 4'
                WHEN n <= 20 THEN 'Solo' WHEN n <= 24 THEN 'Topper' WHEN n <= 27 THEN 'Optimist'
                WHEN n <= 29 THEN 'RS Feva XL' WHEN n <= 31 THEN 'Mirror' WHEN n <= 34 THEN 'Enterprise'
                WHEN n <= 36 THEN 'Merlin Rocket' WHEN n <= 38 THEN 'Wayfarer' WHEN n <= 40 THEN 'GP14'
                WHEN n <= 42 THEN 'RS200' WHEN n = 43 THEN 'Finn' WHEN n <= 45 THEN 'Streaker'
                WHEN n <= 47 THEN 'RS Aero 7' ELSE 'Laser Pico' END AS cls,
           CONCAT(ELT(1 + (n - 1) MOD 12, 'Alice', 'Ben', 'Chloe', 'David', 'Emma', 'Frank', 'Grace',
                      'Harry', 'Isla', 'Jack', 'Katie', 'Liam'), ' ',
                  ELT(1 + ((n - 1) DIV 12 * 7 + n - 1) MOD 20, 'Ashworth', 'Bennett', 'Carter', 'Dawson',
                      'Ellis', 'Fletcher', 'Gibson', 'Hughes', 'Irving', 'Jennings', 'Kemp', 'Lowe',
                      'Marsh', 'Newton', 'Osborne', 'Parker', 'Quinn', 'Rowe', 'Sutton', 'Turner')) AS helm,
           CONCAT(ELT(1 + (n * 5) MOD 10, 'Mia', 'Noah', 'Olivia', 'Oscar', 'Poppy', 'Rory', 'Sophie',
                      'Toby', 'Una', 'Will'), ' ',
                  ELT(1 + (n * 3) MOD 8, 'Abbott', 'Booth', 'Clarke', 'Dixon', 'Foster', 'Hale', 'Knight',
                      'Lamb')) AS crew,
           CASE WHEN n MOD 9 = 0 THEN 'Riverside SC' WHEN n MOD 13 = 0 THEN NULL ELSE 'Home Lake SC' END AS club
      FROM seq)
  SELECT c.clsID,
         CAST(CASE WHEN b.cls LIKE 'ILCA %' THEN 207000 + b.n * 131 WHEN b.cls = 'Solo' THEN 4400 + b.n * 7
                   WHEN b.cls = 'Optimist' THEN 5100 + b.n ELSE 1000 * (1 + b.n MOD 9) + b.n * 17 END AS CHAR),
         b.helm, IF(c.clsCrew > 1, b.crew, NULL), b.club
    FROM boats b
    JOIN tblclasses c ON c.clsName = b.cls
   WHERE NOT EXISTS (SELECT 1 FROM tblboats x WHERE x.boaHelmName = b.helm AND x.boaClass = c.clsID);

-- Each boat is known in every event that has a series for its class.
INSERT IGNORE INTO tblboatplaces (bplBoat, bplEvent)
  SELECT DISTINCT b.boaID, s.serEvent
    FROM tblboats b
    JOIN tblseriesclasses sc ON sc.sclClass = b.boaClass
    JOIN tblseries s ON s.serID = sc.sclSeries;

-- Sign-ons already made for race 1 of the Sunday Series: each boat in its preferred series.
INSERT IGNORE INTO tblracescoresheet
  (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,
   rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsCrewName, rcsClub, rcsLaps)
  SELECT 'Sunday Series', CURDATE(), 1, s.serName, s.serStartPosition, c.clsName, b.boaSailNumber,
         b.boaHelmName, IF(c.clsCrew = 1, 1, 0), 1, 1, 0, b.boaCrewName, b.boaClub, 0
    FROM tblboats b
    JOIN tblclasses c ON c.clsID = b.boaClass
    JOIN tblseries s ON s.serID = (SELECT s2.serID FROM tblseries s2
                                     JOIN tblseriesclasses sc ON sc.sclSeries = s2.serID
                                     JOIN tblevents e ON e.evtID = s2.serEvent
                                    WHERE e.evtName = 'Sunday Series' AND sc.sclClass = b.boaClass
                                    ORDER BY sc.sclPreference DESC, s2.serID LIMIT 1)
   -- the first 48 boats only, so that loading the file again signs on nobody else
   WHERE b.boaID MOD 3 <> 0 AND b.boaID < (SELECT MIN(x.boaID) + 48 FROM tblboats x);

-- A few helms have signed on for the evening pursuit race: in nine classes, from the slowest to
-- the fastest, the first boat of the class among the 48 that did not sign on for the Sunday
-- Series above; all in its one series on flight 1.
INSERT IGNORE INTO tblracescoresheet
  (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,
   rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsCrewName, rcsClub, rcsLaps)
  SELECT 'Evening Pursuit', CURDATE(), 1, 'Pursuit', 1, c.clsName, b.boaSailNumber,
         b.boaHelmName, IF(c.clsCrew = 1, 1, 0), 1, 1, 0, b.boaCrewName, b.boaClub, 0
    FROM tblboats b
    JOIN tblclasses c ON c.clsID = b.boaClass
   WHERE c.clsName IN ('Optimist', 'Mirror', 'Topper', 'Solo', 'GP14', 'Enterprise', 'ILCA 7', 'RS200', 'Merlin Rocket')
     AND b.boaID = (SELECT MIN(x.boaID) FROM tblboats x
                     WHERE x.boaClass = b.boaClass AND x.boaID MOD 3 = 0
                       AND x.boaID < (SELECT MIN(y.boaID) + 48 FROM tblboats y));

-- This evening's training session and a few people on the register.
INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime)
  SELECT 'Evening Boat Handling', CURDATE(), '18:00:00', '20:30:00' FROM DUAL
   WHERE NOT EXISTS (SELECT 1 FROM train_sessions WHERE traSessionDate = CURDATE());

INSERT INTO train_register (traRegInitials, traRegName)
  SELECT v.i, v.n FROM (SELECT 'AA' AS i, 'Alice Ashworth' AS n UNION ALL SELECT 'BB', 'Ben Bennett'
                        UNION ALL SELECT 'CC', 'Chloe Carter' UNION ALL SELECT 'DD', 'David Dawson'
                        UNION ALL SELECT 'EE', 'Emma Ellis') v
   WHERE NOT EXISTS (SELECT 1 FROM train_register r WHERE r.traRegName = v.n);

-- ---------------------------------------------------------------------------------------------
-- The sign-on station's club: a few hundred more boats (single-handers, two-person boats, the
-- club's own boats and the juniors' boats), two events with races over the coming days, the
-- event the sign-on station lists before race control has chosen a race, and training sessions.
--   Easter Regatta (642Go, one sign-on for all races): three races tomorrow, three the day after.
--   Evening Points (541Go, sign-on race by race): a race tomorrow evening and one in three days.
--   Sunday Series gains races 1 and 2 on each of the next four days.
-- ---------------------------------------------------------------------------------------------
INSERT IGNORE INTO tblevents (evtName, evtSignOn, evtStartSequence)
  SELECT 'Easter Regatta', 0, stsID FROM tblstartsequences WHERE stsName = '642Go'
  UNION ALL SELECT 'Evening Points', 1, stsID FROM tblstartsequences WHERE stsName = '541Go'
  UNION ALL SELECT 'Darazozoze Voze', 1, stsID FROM tblstartsequences WHERE stsName = '963Go';

INSERT IGNORE INTO tblseries (serEvent, serName, serStartPosition, serHandicap)
  SELECT e.evtID, s.n, s.f, s.h
    FROM tblevents e
    JOIN (SELECT 'Easter Regatta' AS ev, 'ILCA' AS n, 1 AS f, 0 AS h
          UNION ALL SELECT 'Easter Regatta', 'Fast Handicap', 2, 1
          UNION ALL SELECT 'Easter Regatta', 'Slow Handicap', 3, 1
          UNION ALL SELECT 'Easter Regatta', 'Junior', 4, 1
          UNION ALL SELECT 'Evening Points', 'Handicap', 1, 1
          UNION ALL SELECT 'Darazozoze Voze', 'Handicap', 1, 1) s ON s.ev = e.evtName;

INSERT IGNORE INTO tblseriesclasses (sclSeries, sclClass, sclPreference)
  SELECT s.serID, c.clsID,
         CASE WHEN s.serHandicap = 0 THEN 10 WHEN s.serName = 'Junior' THEN 5 ELSE 1 END
    FROM tblseries s
    JOIN tblevents e ON e.evtID = s.serEvent
    JOIN tblclasses c
    LEFT JOIN tbladoptedclasses a ON a.aclClass = c.clsID
   WHERE e.evtName IN ('Easter Regatta', 'Evening Points', 'Darazozoze Voze')
     AND ((s.serName = 'ILCA' AND c.clsName LIKE 'ILCA %')
       OR (s.serName = 'Handicap')
       OR (s.serName = 'Junior' AND a.aclJunior = 1)
       OR (s.serName = 'Fast Handicap' AND c.clsPYR < 1100)
       OR (s.serName = 'Slow Handicap' AND c.clsPYR >= 1100));

-- Races of the coming days (dated from the day the demo is loaded).
INSERT IGNORE INTO tblraces (racEvent, racDate, racNumber, racStartTime, racNotes, racStatus)
  SELECT e.evtID, DATE_ADD(CURDATE(), INTERVAL r.d DAY), r.num, r.st, NULL, 'not started'
    FROM tblevents e
    JOIN (SELECT 'Easter Regatta' AS ev, 1 AS d, 1 AS num, '10:30:00' AS st
          UNION ALL SELECT 'Easter Regatta', 1, 2, '12:30:00'
          UNION ALL SELECT 'Easter Regatta', 1, 3, '14:30:00'
          UNION ALL SELECT 'Easter Regatta', 2, 4, '10:30:00'
          UNION ALL SELECT 'Easter Regatta', 2, 5, '12:30:00'
          UNION ALL SELECT 'Easter Regatta', 2, 6, '14:30:00'
          UNION ALL SELECT 'Evening Points', 1, 1, '18:30:00'
          UNION ALL SELECT 'Evening Points', 3, 2, '18:30:00'
          UNION ALL SELECT 'Sunday Series', 1, 1, '10:30:00'
          UNION ALL SELECT 'Sunday Series', 1, 2, '12:00:00'
          UNION ALL SELECT 'Sunday Series', 2, 1, '10:30:00'
          UNION ALL SELECT 'Sunday Series', 2, 2, '12:00:00'
          UNION ALL SELECT 'Sunday Series', 3, 1, '10:30:00'
          UNION ALL SELECT 'Sunday Series', 3, 2, '12:00:00'
          UNION ALL SELECT 'Sunday Series', 4, 1, '10:30:00'
          UNION ALL SELECT 'Sunday Series', 4, 2, '12:00:00') r ON r.ev = e.evtName;

-- 312 more boats: 24 first names by 13 family names, none shared with the boats above. Boats 1..40
-- are the club's own (Topper, Laser Pico, Wayfarer, RS Feva XL), sailed by whoever books them.
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName, boaCrewName, boaClub)
  WITH RECURSIVE seq (n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM seq WHERE n < 311),
  boats AS (
    SELECT n,
           CASE WHEN n < 40 THEN ELT(1 + n MOD 4, 'Topper', 'Laser Pico', 'Wayfarer', 'RS Feva XL')
                ELSE ELT(1 + n MOD 23, 'ILCA 7', 'ILCA 6', 'ILCA 4', 'Solo', 'Topper', 'Optimist', 'RS Feva XL',
                         'Mirror', 'Enterprise', 'Merlin Rocket', 'Wayfarer', 'GP14', 'RS200', 'Finn',
                         'Streaker', 'RS Aero 7', 'Laser Pico', 'Fireball', 'Albacore', 'Firefly',
                         'OK Dinghy', 'National 12', 'Scorpion') END AS cls,
           CONCAT(ELT(1 + n MOD 24, 'Amelia', 'Callum', 'Daisy', 'Ethan', 'Freya', 'George', 'Hannah', 'Isaac',
                      'Jessica', 'Kieran', 'Lily', 'Mason', 'Niamh', 'Owen', 'Phoebe', 'Reuben', 'Scarlett',
                      'Theo', 'Vera', 'Wilf', 'Xanthe', 'Yusuf', 'Zara', 'Archie'), ' ',
                  ELT(1 + n DIV 24, 'Abbey', 'Bradshaw', 'Cartwright', 'Dunmore', 'Eastwood', 'Fairweather',
                      'Greenhalgh', 'Holloway', 'Ingram', 'Jarvis', 'Kingsley', 'Lockwood', 'Merriman')) AS helm,
           CONCAT(ELT(1 + (n * 7) MOD 12, 'Ada', 'Blake', 'Cara', 'Dylan', 'Eden', 'Finn', 'Gemma', 'Hugo',
                      'Iris', 'Jude', 'Kit', 'Luca'), ' ',
                  ELT(1 + (n * 5) MOD 9, 'Ainsworth', 'Bellamy', 'Crowther', 'Drake', 'Ellwood', 'Frost',
                      'Garside', 'Hartley', 'Ibbotson')) AS crew,
           CASE WHEN n < 40 THEN 'Club boat' WHEN n MOD 11 = 0 THEN 'Riverside SC'
                WHEN n MOD 17 = 0 THEN 'Moorland SC' WHEN n MOD 29 = 0 THEN NULL ELSE 'Home Lake SC' END AS club
      FROM seq)
  SELECT c.clsID,
         CASE WHEN b.n < 40 THEN CONCAT('C', 1 + b.n)
              ELSE CAST(CASE WHEN b.cls LIKE 'ILCA %' THEN 210000 + b.n * 97 WHEN b.cls = 'Solo' THEN 5200 + b.n
                             WHEN b.cls = 'Optimist' THEN 6000 + b.n ELSE 100 * (1 + b.n MOD 90) + b.n MOD 97 END AS CHAR)
         END,
         b.helm, IF(c.clsCrew > 1, b.crew, NULL), b.club
    FROM boats b
    JOIN tblclasses c ON c.clsName = b.cls
   WHERE NOT EXISTS (SELECT 1 FROM tblboats x WHERE x.boaHelmName = b.helm AND x.boaClass = c.clsID);

-- Four of the club's own boats are entered with the boat's name as helm ("Club Topper" ...): the
-- sign-on station asks whoever takes one out for the real helm's name.
INSERT INTO tblboats (boaClass, boaSailNumber, boaHelmName, boaCrewName, boaClub)
  SELECT c.clsID, v.sail, v.helm, v.crew, 'Club boat'
    FROM (SELECT 'Topper' AS cls, 'C41' AS sail, 'Club Topper' AS helm, NULL AS crew
          UNION ALL SELECT 'Laser Pico', 'C42', 'Club Laser Pico', NULL
          UNION ALL SELECT 'Wayfarer', 'C43', 'Club Wayfarer', 'Club Crew'
          UNION ALL SELECT 'RS Feva XL', 'C44', 'Club RS Feva', 'Club Crew') v
    JOIN tblclasses c ON c.clsName = v.cls
   WHERE NOT EXISTS (SELECT 1 FROM tblboats x WHERE x.boaHelmName = v.helm AND x.boaClass = c.clsID);

-- Every boat is known in the new events that have a series for its class; the listing event
-- knows them all.
INSERT IGNORE INTO tblboatplaces (bplBoat, bplEvent)
  SELECT DISTINCT b.boaID, s.serEvent
    FROM tblboats b
    JOIN tblseriesclasses sc ON sc.sclClass = b.boaClass
    JOIN tblseries s ON s.serID = sc.sclSeries;

-- A few helms have already signed on for the first Easter Regatta race.
INSERT IGNORE INTO tblracescoresheet
  (rcsEventName, rcsDate, rcsRaceNumber, rcsSeries, rcsStartPosition, rcsClass, rcsSailNumber,
   rcsHelmName, rcsSingleHanded, rcsSignedOn, rcsStarted, rcsRetired, rcsCrewName, rcsClub, rcsLaps)
  SELECT 'Easter Regatta', DATE_ADD(CURDATE(), INTERVAL 1 DAY), 1, s.serName, s.serStartPosition, c.clsName,
         b.boaSailNumber, b.boaHelmName, IF(c.clsCrew = 1, 1, 0), 1, 0, 0, b.boaCrewName, b.boaClub, 0
    FROM tblboats b
    JOIN tblclasses c ON c.clsID = b.boaClass
    JOIN tblseries s ON s.serID = (SELECT s2.serID FROM tblseries s2
                                     JOIN tblseriesclasses sc ON sc.sclSeries = s2.serID
                                     JOIN tblevents e ON e.evtID = s2.serEvent
                                    WHERE e.evtName = 'Easter Regatta' AND sc.sclClass = b.boaClass
                                    ORDER BY sc.sclPreference DESC, s2.serID LIMIT 1)
   WHERE b.boaID MOD 17 = 0 AND b.boaHelmName NOT LIKE 'Club%';

-- Training sessions of the coming days, and more people on the register.
INSERT INTO train_sessions (traSessionName, traSessionDate, traSessionStartTime, traSessionEndTime)
  SELECT v.n, DATE_ADD(CURDATE(), INTERVAL v.d DAY), v.s, v.e
    FROM (SELECT 'Junior Club' AS n, 1 AS d, '09:30:00' AS s, '12:00:00' AS e
          UNION ALL SELECT 'Adult Improvers', 2, '18:00:00', '20:30:00'
          UNION ALL SELECT 'Racing Starts Clinic', 3, '10:00:00', '13:00:00') v
   WHERE NOT EXISTS (SELECT 1 FROM train_sessions t
                      WHERE t.traSessionName = v.n AND t.traSessionDate = DATE_ADD(CURDATE(), INTERVAL v.d DAY));

INSERT INTO train_register (traRegInitials, traRegName)
  SELECT v.i, v.n FROM (SELECT 'AA' AS i, 'Amelia Abbey' AS n UNION ALL SELECT 'CB', 'Callum Bradshaw'
                        UNION ALL SELECT 'DC', 'Daisy Cartwright' UNION ALL SELECT 'ED', 'Ethan Dunmore'
                        UNION ALL SELECT 'FE', 'Freya Eastwood' UNION ALL SELECT 'GF', 'George Fairweather'
                        UNION ALL SELECT 'HG', 'Hannah Greenhalgh' UNION ALL SELECT 'IH', 'Isaac Holloway') v
   WHERE NOT EXISTS (SELECT 1 FROM train_register r WHERE r.traRegName = v.n);

-- Suggested courses for the course designer's wind compass: "Course " + the wind's heading + "-" +
-- a variant. Marks are at their places on the lake picture (left/top); gate lines between mark centres.
INSERT INTO courses (cseDate, cseEvent, cseRaceNumber, cseStart, cseLaps, cseFlights, cseMarkInfo,
                     cseStartGate, cseFinishGate, cseTHRUGate, cseIncludeMidPoints)
  SELECT CURDATE(), v.ev, '', '', '2', '', v.marks, v.startg, v.finishg, v.thru, v.mid
    FROM (SELECT 'Course 000-1' AS ev, 'D=X629Y519#A=X184Y480#H=X208Y271#' AS marks,
                 'G=X595Y202|F=X812Y202|' AS startg, 'G=X595Y202|F=X812Y202|' AS finishg, '' AS thru, 0 AS mid
          UNION ALL SELECT 'Course 090-1', 'E=X720Y379#G=X580Y187#X=X334Y237#',
                 'I=X117Y381|M=X213Y394|', 'I=X117Y381|M=X213Y394|', '', 0
          UNION ALL SELECT 'Course 090-2', 'E=X720Y379#F=X797Y187#H=X208Y271#',
                 'I=X117Y381|M=X213Y394|', 'I=X117Y381|M=X213Y394|', 'X=X349Y252|Y=X456Y359|F', 0
          UNION ALL SELECT 'Course 180-1', 'G=X580Y187#H=X208Y271#M=X198Y379#',
                 'C=X410Y530|D=X644Y534|', 'C=X410Y530|D=X644Y534|', '', 0
          UNION ALL SELECT 'Course 180-2', 'F=X797Y187#X=X334Y237#A=X184Y480#',
                 'C=X410Y530|D=X644Y534|Z=X520Y539|', 'C=X410Y530|D=X644Y534|B', '', 1
          UNION ALL SELECT 'Course 270-1', 'I=X102Y366#H=X208Y271#Y=X441Y344#',
                 'E=X735Y394|D=X644Y534|', 'E=X735Y394|D=X644Y534|', '', 0) v
   WHERE NOT EXISTS (SELECT 1 FROM courses c WHERE c.cseEvent = v.ev);
