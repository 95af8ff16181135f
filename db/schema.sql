-- The racescoring database: every table, view and stored procedure both programs use.
-- Loaded into an empty database (the current one).
CREATE TABLE IF NOT EXISTS pro_info (
  uiID INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  uiMsgID INT NOT NULL DEFAULT 0,
  uiMsgInfo VARCHAR(255) NULL,
  uiBigStuff TEXT NULL,
  uiLastUpdated TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP
) ENGINE=InnoDB;
